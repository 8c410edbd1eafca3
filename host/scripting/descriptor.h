// Descriptor parameters as the host keeps them: an ordered list of keyed,
// typed values. This is what a recorded step holds and what is played back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/host_api.h"

// Descriptor value types, four-character codes.
enum : DescriptorTypeID {
  typeInteger = FourCharCode("long"),
  typeFloat = FourCharCode("doub"),
  typeUnitFloat = FourCharCode("UntF"),
  typeBoolean = FourCharCode("bool"),
  typeText = FourCharCode("TEXT"),
  typeAlias = FourCharCode("alis"),
  typeEnumerated = FourCharCode("enum"),
  typeClass = FourCharCode("type"),
  typeObjectReference = FourCharCode("obj "),
  typeObject = FourCharCode("Objc"),
  typeCount = FourCharCode("cnt "),  // a count of things (our own code)
  typeString = FourCharCode("PStr"),
};

struct DescriptorItem {
  DescriptorKeyID key = 0;
  DescriptorTypeID type = 0;                   // one of the type* codes
  int32_t integer = 0;                         // typeInteger
  uint32_t count = 0;                          // typeCount
  double number = 0.0;                         // typeFloat, typeUnitFloat
  DescriptorUnitID unit = 0;                   // typeUnitFloat
  bool boolean = false;                        // typeBoolean
  DescriptorEnumTypeID enumType = 0;           // typeEnumerated
  DescriptorEnumID enumValue = 0;              // typeEnumerated
  DescriptorClassID classID = 0;               // typeClass, typeObject
  std::string text;                            // typeText, typeAlias, typeString (bytes)
  std::vector<DescriptorItem> object;          // typeObject: the nested descriptor
  PIDescriptorSimpleReference reference = {};  // typeObjectReference
};

struct Descriptor {
  std::vector<DescriptorItem> items;
};

// Small builders for the kinds a filter's parameters use most.
inline DescriptorItem IntegerItem(DescriptorKeyID key, int32_t value) {
  DescriptorItem item;
  item.key = key;
  item.type = typeInteger;
  item.integer = value;
  return item;
}

inline DescriptorItem BooleanItem(DescriptorKeyID key, bool value) {
  DescriptorItem item;
  item.key = key;
  item.type = typeBoolean;
  item.boolean = value;
  return item;
}

inline DescriptorItem EnumeratedItem(DescriptorKeyID key, DescriptorEnumTypeID enumType,
                                     DescriptorEnumID value) {
  DescriptorItem item;
  item.key = key;
  item.type = typeEnumerated;
  item.enumType = enumType;
  item.enumValue = value;
  return item;
}

// The first item with `key`, or null.
inline const DescriptorItem* FindItem(const Descriptor& descriptor, DescriptorKeyID key) {
  for (const DescriptorItem& item : descriptor.items) {
    if (item.key == key) return &item;
  }
  return nullptr;
}

// Replaces the first item with the same key, or appends `item`.
inline void SetItem(Descriptor* descriptor, const DescriptorItem& item) {
  for (DescriptorItem& existing : descriptor->items) {
    if (existing.key == item.key) {
      existing = item;
      return;
    }
  }
  descriptor->items.push_back(item);
}
