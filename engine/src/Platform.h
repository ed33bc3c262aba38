// The platform services that the engine calls: files, code pages, paths and folders, times, and
// OLE Automation. The engine's sources reach the platform only through this header.
#pragma once

#include <winapi/Kernel32.h>
#include <winapi/OleAuto.h>
#include <winapi/PathText.h>
