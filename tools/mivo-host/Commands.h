/*
 * Declares one CommandSpec per command, so code including this header can list them, print their
 * usage and call run.
 */
#pragma once

#include "CommandLine.h"

extern const CommandSpec infoCommand;
extern const CommandSpec stateCommand;
extern const CommandSpec renderCommand;
extern const CommandSpec validateCommand;
extern const CommandSpec restoreCommand;
extern const CommandSpec sequenceCommand;
extern const CommandSpec editorCommand;
extern const CommandSpec dropTargetCommand;
extern const CommandSpec dragSourceCommand;
extern const CommandSpec blockCallsCommand;
