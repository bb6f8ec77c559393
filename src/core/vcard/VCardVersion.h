#pragma once

// A vCard version: the one an export writes, or the one found in imported
// lines (None: no VERSION line decided it).
enum class VCardVersion { None, V21, V30, V40 };
