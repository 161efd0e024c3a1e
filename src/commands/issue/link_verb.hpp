#pragma once
// Which wording of the tracker's link types a typed link type stands for.
// Users name a type by its outward or inward wording or by its name, in any
// letter case; the tracker's command language understands only its wordings.
#include <string>
#include <string_view>
#include <vector>

#include "tracker/models/issues.hpp"

namespace vorn::commands::issue {

// The trimmed text is compared with ASCII letters folded and every other byte
// exact. First pass: each type's outward, then inward wording, in the
// tracker's order; the wording as the tracker spells it. Second pass: the
// first type whose name matches gives its outward wording, or its name
// lower-cased when it has none. Errors: "link type must not be empty", and
// "link type '{typed}' not found; available: {outward wordings}" (sorted by
// bytes, each once, ", " between; "(none)" for none).
std::string resolve_link_verb(std::string_view typed, const std::vector<tracker::models::IssueLinkType>& types);

}  // namespace vorn::commands::issue
