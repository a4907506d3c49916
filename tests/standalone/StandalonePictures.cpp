// Runs the standalone program's own application on the current X display and photographs the
// whole screen with ImageMagick's import: the first start with the input muted, the settings
// page, the settings page with a (fake) sound card chosen and the input switched to mono, the
// same page scrolled down to the controller list, the page after a change to a device type
// without devices (the list follows the device selector up), and the main window once the
// input is unmuted. Then quits.
//
// usage: morvane_standalone_pictures <output folder>

#include "FakeAudioDevices.h"
#include "KWProcessor.h"
#include "KWStandaloneFilterApp.h"
#include "KWStandaloneSettingsPanel.h"

namespace
{
class PicturesApp : public KWStandaloneFilterApp
{
public:
    void initialise (const juce::String& commandLine) override
    {
        KWStandaloneFilterApp::initialise (commandLine);
        folder = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.unquoted().trim());
        folder.createDirectory();

        after (1500, [this] { photograph ("standalone-muted.png"); });
        after (2500, [this] { processor().manager.setCurrenExtraPanel (KWExtraPanel::settingsPanel); });
        after (4000, [this] { photograph ("standalone-settings.png"); });
        after (4500, [this]
        {
            auto& devices = mainWindow->getPluginHolder()->deviceManager;
            devices.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake sound card",
                                                                               juce::StringArray { "Studio interface", "Headphones" }));
            devices.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> ("Fake empty slot", juce::StringArray {}));
            devices.setCurrentAudioDeviceType ("Fake sound card", true);

            if (auto* page = settingsPage())
                page->inputMonoButton->triggerClick();
        });
        after (5500, [this] { photograph ("standalone-settings-device.png"); });
        after (6000, [this] { scrollToControllerList(); });
        after (6500, [this] { photograph ("standalone-settings-list.png"); });
        after (7000, [this]
        {
            mainWindow->getPluginHolder()->deviceManager.setCurrentAudioDeviceType ("Fake empty slot", true);
        });
        after (7500, [this] { scrollTo (0); });
        after (9000, [this] { photograph ("standalone-settings-no-device.png"); });
        after (9500, [this]
        {
            processor().manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
            mainWindow->getPluginHolder()->setInputMuted (false);
        });
        after (11000, [this] { photograph ("standalone-main.png"); });
        after (12000, [this] { mainWindow->closeButtonPressed(); });
    }

private:
    KWProcessor& processor()
    {
        return *dynamic_cast<KWProcessor*> (mainWindow->getPluginHolder()->processor.get());
    }

    /** The settings page in the editor; null while the editor has none. */
    KWStandaloneSettingsPanel* settingsPage()
    {
        std::function<KWStandaloneSettingsPanel* (juce::Component&)> find = [&] (juce::Component& c) -> KWStandaloneSettingsPanel*
        {
            if (auto* page = dynamic_cast<KWStandaloneSettingsPanel*> (&c))
                return page;

            for (auto* child : c.getChildren())
                if (auto* page = find (*child))
                    return page;

            return nullptr;
        };

        return find (*mainWindow);
    }

    /** Scrolls the settings overlay to y on its page. */
    void scrollTo (int y)
    {
        if (auto* page = settingsPage())
            if (auto* viewport = page->findParentComponentOfClass<juce::Viewport>())
                viewport->setViewPosition (0, y);
    }

    /** Scrolls the settings overlay down to just above the controller list. */
    void scrollToControllerList()
    {
        if (auto* page = settingsPage())
            scrollTo (page->ccMappingList->getY() - 120);
    }

    static void after (int milliseconds, std::function<void()> step)
    {
        juce::Timer::callAfterDelay (milliseconds, std::move (step));
    }

    void photograph (const juce::String& name)
    {
        // The program keeps running (and painting) while import reads the screen.
        const auto file = folder.getChildFile (name);
        auto importer = std::make_shared<juce::ChildProcess>();

        if (importer->start (juce::StringArray { "import", "-window", "root", file.getFullPathName() }))
            importer->waitForProcessToFinish (10000);

        std::printf ("%s %s\n", file.existsAsFile() ? "picture" : "no picture", file.getFullPathName().toRawUTF8());
    }

    juce::File folder;
};
} // namespace

START_JUCE_APPLICATION (PicturesApp)
