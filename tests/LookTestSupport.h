#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Helpers for the look-and-feel tests: painting a component with a look onto an opaque stage,
    reading colours back, and counting the repaints that painting asks for. */
namespace looktest
{
    /** Paints a component with the look onto an opaque stage of the given colour. */
    inline juce::Image snapshot (juce::Component& c, juce::LookAndFeel& laf, juce::Colour stage)
    {
        c.setLookAndFeel (&laf);
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), false);

        {
            juce::Graphics g (image);
            g.fillAll (stage);
            c.paintEntireComponent (g, true);
        }

        c.setLookAndFeel (nullptr);
        return image;
    }

    /** Runs a drawing function on an image of the given size filled with the stage colour. */
    inline juce::Image render (int width, int height, juce::Colour stage, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, false);
        juce::Graphics g (image);
        g.fillAll (stage);
        draw (g);
        return image;
    }

    inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
    {
        area = area.getIntersection (image.getBounds());
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (predicate (image.getPixelAt (x, y)))
                    ++n;

        return n;
    }

    inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** Pixels within the area whose colour is (nearly) the given one. */
    inline int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
    {
        return countPixels (image, area, [=] (juce::Colour c) { return near (c, colour, tolerance); });
    }

    /** Puts a combo box into its open state the way a click does, without showing the menu
        window (which needs a display). hidePopup() closes it again. */
    inline void openCombo (juce::ComboBox& box)
    {
        const juce::Point<float> p (5.0f, 5.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &box, &box, now, p, now, 1, false);
        box.mouseDown (e);
        box.mouseUp (e);
        juce::Desktop::getInstance().beginDragAutoRepeat (0);
    }

    /** Becomes the parent of a component and counts every repaint that reaches it from the
        component or its children, the way a window would receive them. */
    class RepaintCounter : public juce::Component
    {
    public:
        explicit RepaintCounter (juce::Component& watched)
        {
            setBounds (watched.getBounds().withPosition (0, 0).expanded (200));
            setCachedComponentImage (new Counter (repaints));
            setVisible (true);
            addAndMakeVisible (watched);
        }

        ~RepaintCounter() override
        {
            removeAllChildren();
            setCachedComponentImage (nullptr);
        }

        /** Paints the watched component (with whatever look it has) into an image, as its
            window would. */
        void paintWatched()
        {
            auto& c = *getChildComponent (0);
            juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
            juce::Graphics g (image);
            c.paintEntireComponent (g, true);
        }

        int repaints = 0;

    private:
        struct Counter : public juce::CachedComponentImage
        {
            explicit Counter (int& n) : count (n) {}
            void paint (juce::Graphics&) override {}
            bool invalidateAll() override { ++count; return true; }
            bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
            void releaseResources() override {}
            int& count;
        };
    };
}
