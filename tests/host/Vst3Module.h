#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

/** The built bundle's library, opened by hand the way a host's scanner or a DAW opens it: the
    Linux module entry first, then the factory; released and left in the reverse order. */
class Vst3Module
{
public:
    Vst3Module();
    ~Vst3Module();

    /** Empty when the library opened and gave its factory; otherwise what went wrong. */
    std::string error;

    /** The factory the library gave (one reference, released on destruction). */
    Steinberg::IPluginFactory* factory = nullptr;

    /** The library's own GetPluginFactory, for asking again. */
    Steinberg::IPluginFactory* (PLUGIN_API* getPluginFactory)() = nullptr;

private:
    void* library = nullptr;
    bool (*moduleExit)() = nullptr;

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;
};
