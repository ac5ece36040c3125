// `comment` and `slide`: the two list editors on the command line.
#pragma once

#include "Command.h"

namespace kal::cli {

extern const Command kCommentCommand;
extern const Command kSlideCommand;

}  // namespace kal::cli
