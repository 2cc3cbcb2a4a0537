// The machine manager as the controls and dialogs reach it: the one of the main frame's machine tree view.
// The shell installs the source once the view exists; without a source, or while the view has no store, the
// answer is null and the controls show nothing of the store.
#pragma once

#include <functional>

class CMachineManager;

using MachineManagerSource = std::function<CMachineManager*()>;

// Pass an empty function to remove the source.
void SetMachineManagerSource(MachineManagerSource source);
CMachineManager* GetActiveMachineManager();
