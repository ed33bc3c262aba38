// The program's icon, drawn in code: a sheet of typed slots.
#pragma once

#include <QIcon>

namespace intro {

QIcon ProgramIcon();

}  // namespace intro
