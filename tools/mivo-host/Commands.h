#pragma once

#include "CommandLine.h"

extern const CommandSpec infoCommand;
extern const CommandSpec stateCommand;
extern const CommandSpec renderCommand;
extern const CommandSpec validateCommand;
