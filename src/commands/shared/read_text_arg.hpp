#pragma once
// The body text of a command: given inline, or read from a file or from
// standard input.
#include <optional>
#include <string>

#include "commands/context.hpp"

namespace vorn::commands {

// `file` absent: `inline_text` unchanged (absent stays absent). `file` "-":
// all of the input. Any other `file`: that file's bytes. The text read is
// returned exactly as read (nothing trimmed, a final line end stays) and
// `inline_text` is ignored. A file or an input of more than 64 MiB is refused
// as soon as that much has been read. Failures: "read body from stdin" (also for input
// that is not valid UTF-8), "read body file '{file}'", and "body file '{file}'
// is not valid UTF-8", each over the cause.
std::optional<std::string> read_text_arg(const std::optional<std::string>& inline_text,
                                         const std::optional<std::string>& file, const Context& ctx);

}  // namespace vorn::commands
