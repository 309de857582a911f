#include "core/leads/assignment_editor.h"

#include "core/util/clock.h"

namespace tavik {

AssignmentEditor::AssignmentEditor() : AssignmentEditor(Env{}) {}
AssignmentEditor::AssignmentEditor(Env env) : env_(std::move(env)) {}
AssignmentEditor::~AssignmentEditor() = default;

}  // namespace tavik
