/*
 * Loads the plug-in library with dlopen, runs its Linux module entry, then fetches its factory.
 * Each failing step writes a message to error and returns, so the members for later steps stay
 * null. The destructor undoes only what was done, in reverse order: it releases the factory, calls
 * the module exit, then closes the library.
 */
#include "Vst3Module.h"
#include "HostedMorvane.h"

#include <dlfcn.h>

Vst3Module::Vst3Module()
{
    library = dlopen (morvaneLibrary().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        error = dlerror();
        return;
    }

   #if JUCE_LINUX || JUCE_BSD
    // Linux hosts must call the module entry before anything else, and the exit last.
    auto moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (library, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit"));

    if (moduleEntry == nullptr || exit == nullptr)
    {
        error = "ModuleEntry or ModuleExit is not exported";
        return;
    }

    if (! moduleEntry (library))
    {
        error = "ModuleEntry failed";
        return;
    }

    // Stored only after the entry succeeded, so the destructor calls ModuleExit only for a module
    // that was actually entered.
    moduleExit = exit;
   #endif

    getPluginFactory = reinterpret_cast<Steinberg::IPluginFactory* (PLUGIN_API*)()> (dlsym (library, "GetPluginFactory"));

    if (getPluginFactory == nullptr)
    {
        error = "GetPluginFactory is not exported";
        return;
    }

    factory = getPluginFactory();

    if (factory == nullptr)
        error = "GetPluginFactory gave no factory";
}

Vst3Module::~Vst3Module()
{
    if (factory != nullptr)
        factory->release();

    if (moduleExit != nullptr)
        moduleExit();

    if (library != nullptr)
        dlclose (library);
}
