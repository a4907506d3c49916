/*
 * Sets up the standalone application. It points the settings file at the user's settings folder,
 * builds the main window on those settings, and routes terminal and desktop quit signals into
 * systemRequestedQuit. Quitting saves the processor state first; shutdown then destroys the window
 * before writing the settings.
 */
#include "KWStandaloneFilterApp.h"

KWStandaloneFilterApp::KWStandaloneFilterApp()
{
    // This is set before any window or processor is built, so the processor reports itself as
    // running standalone.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    appProperties.setStorageParameters (getSettingsOptions());
}

juce::PropertiesFile::Options KWStandaloneFilterApp::getSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Morvane";
    options.filenameSuffix = ".settings";
    options.folderName = "";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

const juce::String KWStandaloneFilterApp::getApplicationName() { return "Morvane"; }
const juce::String KWStandaloneFilterApp::getApplicationVersion() { return "1.1.3"; }
bool KWStandaloneFilterApp::moreThanOneInstanceAllowed() { return true; }
void KWStandaloneFilterApp::anotherInstanceStarted (const juce::String&) {}

juce::KWStandaloneFilterWindow* KWStandaloneFilterApp::createWindow()
{
    // Passing false leaves the settings owned by appProperties, which writes them in shutdown.
    return new juce::KWStandaloneFilterWindow (getApplicationName(),
                                               juce::LookAndFeel::getDefaultLookAndFeel()
                                                   .findColour (juce::ResizableWindow::backgroundColourId),
                                               appProperties.getUserSettings(),
                                               false);
}

void KWStandaloneFilterApp::initialise (const juce::String&)
{
    // The toolkit's own Ctrl+C handling quits without the state; a signal that comes while the
    // window is being built waits for the message loop.
    quitSignals = std::make_unique<KWQuitSignals> ([this] { systemRequestedQuit(); });
    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
}

void KWStandaloneFilterApp::shutdown()
{
    // The window's destructor stores its position into the settings, so the window must go before
    // saveIfNeeded writes them.
    mainWindow = nullptr;
    appProperties.saveIfNeeded();

    // Until the settings are written, a further signal only asks a loop that has stopped.
    quitSignals = nullptr;
}

void KWStandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getPluginHolder())
            holder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // The retry asks the current application instance rather than this object, and it saves
        // the state again. It repeats every 100 ms while modal components remain.
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}
