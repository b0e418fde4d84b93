#pragma once
// The process-wide server environment (0 internal, 1 laboratory, 2 public): one row of
// the service address table for the whole client. Read from the settings when the data
// folder is first resolved; a launch string may override it.

int GetServerEnvironment();
void SetServerEnvironment(int environment);
