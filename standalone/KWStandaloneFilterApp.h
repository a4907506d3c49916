#pragma once

#include "KWQuitSignals.h"
#include "KWStandaloneFilterWindow.h"

/** The standalone program's application object: keeps the settings file and the main window. */
class KWStandaloneFilterApp : public juce::JUCEApplication
{
public:
    KWStandaloneFilterApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String&) override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    /** Stores the processor state, then quits; while a modal dialog is open it dismisses every
        one and asks again 100 ms later, so the dialog's own loop has ended first. SIGTERM,
        SIGHUP and SIGINT come here too. */
    void systemRequestedQuit() override;

    /** Builds the main window on the user settings. */
    virtual juce::KWStandaloneFilterWindow* createWindow();

    /** The settings-file options: "Morvane.settings" in the user's ".Morvane" folder on Linux. */
    static juce::PropertiesFile::Options getSettingsOptions();

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::KWStandaloneFilterWindow> mainWindow;

private:
    std::unique_ptr<KWQuitSignals> quitSignals;
};
