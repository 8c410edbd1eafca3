// Names in action files: beside each key and enumerated value, the name the
// module's terminology gives it ("name": "taperratio", "valueName":
// "sphere"), so that a person can read and edit the file. On reading,
// either form is accepted; a name the module does not declare is refused
// with the list of those it does.
#pragma once

#include <string>

#include "host/loading/plugin_info.h"

// Adds the names to the items of action file text whose keys (and
// enumerated values) the terminology declares. Items it does not declare
// are left as they are.
bool NameActionText(const Terminology& terminology, std::string* text, std::string* error);

// Gives every item named by "name" (or "valueName") its key (or value)
// from the terminology, checks that a name and a key given together agree,
// and leaves the text as the plain reader takes it. False with a message
// naming the item otherwise.
bool ResolveActionNames(const Terminology& terminology, std::string* text, std::string* error);
