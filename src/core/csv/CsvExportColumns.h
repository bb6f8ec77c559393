#pragma once

// The columns of the CSV export layouts, shared by the writer (which writes
// them) and the import (which recognises their captions in a header line).
namespace CsvExportColumns {

// Index of a layout's caption in Spec::captions, in CsvLayout order.
enum Layout { Default, Google, Outlook, Yahoo, kLayouts };

struct Spec {
    const char *type; // information type; nullptr for the full name
    const char *captions[kLayouts]; // nullptr: the column is not in that layout
};

// The type name of the groups column.
inline constexpr const char kGroups[] = "Groups";

// Every layout takes its columns from this sequence, in this order.
inline constexpr Spec kColumns[] = {
    {nullptr, {"FULL", "Name", nullptr, nullptr}},
    {"FirstName", {"FIRST", "Given Name", "First Name", "First Name"}},
    {"MiddleName", {"MIDDLE", "Additional Name", "Middle Name", "Middle Name"}},
    {"LastName", {"LAST", "Family Name", "Last Name", "Last Name"}},
    {"Birthday", {"BDAY", "Birthday", "Birthday", "Birthday"}},
    {"Address", {"ADRESS1", "Address 1 - Formatted", "Home Address", "Home Address"}},
    {"AddressWork", {"ADRESS2", "Address 2 - Formatted", "Business Address", "Work Address"}},
    {"Organization", {"ORG", "Organization 1 - Name", "Company", "Company"}},
    {"Phone1", {"PHONE1", "Phone 1 - Value", "Home Phone", "Phone"}},
    {"Phone2", {"PHONE2", "Phone 2 - Value", "Business Phone", "Home"}},
    {"Phone3", {"PHONE3", "Phone 3 - Value", "Business Phone 2", "Work"}},
    {"Email1", {"EMAIL1", "E-mail 1 - Value", "E-mail Address", "Email"}},
    {"Email2", {"EMAIL2", "E-mail 2 - Value", "E-mail 2 Address", "Home Email"}},
    {"Email3", {"EMAIL3", nullptr, "E-mail 3 Address", "Work Email"}},
    {"Website", {"WEBSITE", "Website 1 - Value", "Web Page", "website"}},
    {"Notes", {"NOTES", "Notes", "Notes", "Notes"}},
    // The contact's groups (its CATEGORIES), not an information type.
    {kGroups, {nullptr, "Group Membership", "Categories", nullptr}},
};

} // namespace CsvExportColumns
