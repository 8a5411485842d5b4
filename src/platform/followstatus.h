#pragma once

#include <QString>

// Why the profile cannot follow the program in front: the tray program finds
// it when it starts and leaves it in a small file of the user's runtime
// folder, which q5ctl shows. No file while following works or no tray
// program runs.
namespace q5::platform {

// Replaces the reason; false when it could not be written.
bool WriteFollowProblem(const QString& reason);
void ClearFollowProblem();
// Empty when there is none.
QString FollowProblem();

} // namespace q5::platform
