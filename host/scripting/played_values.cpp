/*
 * Compares each item of a played descriptor with the terminology parameters of the same key and
 * collects a text for each mismatch. The type is compared first, and an enumerated value is looked
 * up only when the type agrees. Neither input is changed, and an item whose key the terminology
 * lacks gives no warning.
 */
#include "host/scripting/played_values.h"

#include "host/codes/four_char_code.h"

namespace {

std::string Code(uint32_t code) { return "'" + DisplayFourCharCode(code) + "'"; }

// The descriptor type a terminology parameter's type stands for.
DescriptorTypeID ExpectedType(const Terminology& terminology, const TerminologyParameter& parameter) {
  // Either sign is enough: the flag counts even when the terminology holds no enumeration for the
  // type.
  if ((parameter.flags & kTerminologyFlagEnumerated) != 0 || FindEnumeration(terminology, parameter.type))
    return typeEnumerated;
  if (parameter.type == typeInteger || parameter.type == typeBoolean) return parameter.type;
  return 0;  // a type we do not check
}

}  // namespace

std::vector<std::string> PlayedValueWarnings(const Terminology& terminology, const Descriptor& played) {
  std::vector<std::string> warnings;
  for (const DescriptorItem& item : played.items) {
    for (const TerminologyParameter& parameter : terminology.parameters) {
      // The search goes on after a match, so a key declared twice is checked against both
      // declarations.
      if (parameter.key != item.key) continue;
      const DescriptorTypeID expected = ExpectedType(terminology, parameter);
      if (expected != 0 && item.type != expected) {
        warnings.push_back("the played value of '" + parameter.name + "' (" + Code(item.key) + ") is of type " +
                           Code(item.type) + ", not " + Code(expected) + " as the module declares");
      } else if (expected == typeEnumerated) {
        const TerminologyEnumeration* enumeration = FindEnumeration(terminology, parameter.type);
        // A parameter may be enumerated by its flag alone. With no list to compare against, the
        // value counts as known and no warning is given.
        bool known = enumeration == nullptr;
        for (size_t i = 0; enumeration && i < enumeration->enumerators.size(); ++i)
          known = known || enumeration->enumerators[i].code == item.enumValue;
        if (!known)
          warnings.push_back("the played value " + Code(item.enumValue) + " of '" + parameter.name +
                             "' is not one the module lists; the module reads it as it is");
      }
    }
  }
  return warnings;
}
