#pragma once
// The assignment records, share arithmetic and editor, for the views. The
// records name a function `slots`, which Qt's keyword macro of that name
// would rewrite: the macro is set aside while they are read.
#pragma push_macro("slots")
#undef slots
#include "core/leads/assignment_editor.h"
#include "core/leads/assignment_policy.h"
#include "core/leads/assignment_shares.h"
#pragma pop_macro("slots")
