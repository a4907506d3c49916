#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kwtest
{
    /** A mouse event at pos (in c's coordinates) on c, as the toolkit would hand it to c's
        handlers and to its mouse listeners. downPos is where the gesture began, also in c's
        coordinates. */
    inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos,
                                        bool dragged, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return { source, pos, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, downPos, now, clicks, dragged };
    }

    inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, bool dragged = false)
    {
        return mouseEvent (c, pos, pos, dragged);
    }

    /** Writes an image as a PNG next to the test program, for a person to look at. */
    inline bool writePicture (const juce::Image& image, const juce::String& fileName)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (fileName);
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
