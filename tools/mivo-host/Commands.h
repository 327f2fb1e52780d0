#pragma once

#include "HostSupport.h"

int runInfo (const Arguments& args);
int runState (const Arguments& args);
int runRender (const Arguments& args);
int runValidate (const Arguments& args);
int runRestore (const Arguments& args);
