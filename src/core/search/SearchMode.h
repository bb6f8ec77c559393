#pragma once

// What a search text of the contact list is looked for in.
enum class SearchMode {
    // The full name, A-Z folding case only.
    NamesOnly,
    // Every value of the contact, ignoring case and accents; phone numbers
    // by their digits.
    AllFields,
};
