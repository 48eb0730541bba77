/*
 * Defines the global app pointer, null until an installer application sets it.
 */
#include "InstallAppServices.h"

InstallAppServices* app = nullptr;
