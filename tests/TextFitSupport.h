#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

/** Finds the texts of a window that a user cannot read whole: painted through a renderer that
    notes every glyph it draws, as the user sees it (squeezed by a fitted text, cut short with an
    ellipsis, cut by the edge of its component, or touching another text), without knowing
    which component drew which text or how it placed it. */
namespace textfit
{
/** One glyph as it landed in the window. */
struct Glyph
{
    juce::Rectangle<float> box;  // the glyph's ink, in window pixels
    int text = 0;                // glyphs of one text share the number
    int number = 0;              // the glyph number in its font
    juce::Font font;
    bool cut = false;            // partly outside the clip region it was drawn in
    bool hidden = false;         // painted over later by something opaque
};

/** The software renderer's clipping and transforms, keeping a record of each glyph it would
    draw instead of drawing anything. A text is a run of glyphs drawn one after the other on
    one baseline, left to right, with no other drawing between. */
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    std::vector<Glyph> glyphs;

    void drawGlyph (int number, const juce::AffineTransform& t) override
    {
        const auto& font = stack->font;
        juce::Path outline;
        font.getTypefacePtr()->getOutlineForGlyph (number, outline);

        const auto toDevice = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                  .followedBy (t)
                                  .followedBy (stack->transform.getTransform());
        const auto box = outline.getBoundsTransformed (toDevice);
        const auto clip = stack->clip != nullptr ? stack->clip->getClipBounds().toFloat() : juce::Rectangle<float>();

        // A glyph of which less than a pixel's width shows (of an overlay parked just beyond the
        // window's edge) is not drawn as far as a reader can tell.
        if (! outline.isEmpty() && layers.empty()
            && box.getIntersection (clip).getWidth() >= juce::jmin (1.0f, 0.5f * box.getWidth()))
        {
            const auto baseline = juce::Point<float>().transformedBy (t.followedBy (stack->transform.getTransform()));

            if (! glyphs.empty() && glyphs.back().text == currentText
                && (std::abs (baseline.y - lastBaseline.y) > 0.5f || baseline.x < lastBaseline.x))
                ++currentText;

            lastBaseline = baseline;

            // Edges are anti-aliased: a sliver under a pixel is no cut a reader notices.
            constexpr float tolerance = 1.0f;
            const bool cut = box.getX() < clip.getX() - tolerance || box.getRight() > clip.getRight() + tolerance;

            glyphs.push_back ({ box, currentText, number, font, cut, false });
        }

    }

    void fillRect (const juce::Rectangle<int>& r, bool) override
    {
        coverWith (rectangle (r.toFloat()), {});
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        coverWith (rectangle (r), {});
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        juce::Path p;
        for (auto& r : list)
            p.addRectangle (r);
        coverWith (p, {});
    }

    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        coverWith (p, t);
    }

    void drawImage (const juce::Image&, const juce::AffineTransform&) override
    {
        endText();
    }

    void drawLine (const juce::Line<float>&) override
    {
        endText();
    }

    void setFill (const juce::FillType& fill) override
    {
        endText();
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void setOrigin (juce::Point<int> o) override
    {
        endText();
        juce::LowLevelGraphicsSoftwareRenderer::setOrigin (o);
    }

    void addTransform (const juce::AffineTransform& t) override
    {
        endText();
        juce::LowLevelGraphicsSoftwareRenderer::addTransform (t);
    }

    // What a see-through layer draws is not recorded: no text of the window is drawn in one.
    void beginTransparencyLayer (float opacity) override
    {
        endText();
        layers.push_back (opacity);
        juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    }

    void endTransparencyLayer() override
    {
        endText();
        layers.pop_back();
        juce::LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
    }

private:
    void endText() { ++currentText; }

    static juce::Path rectangle (juce::Rectangle<float> r)
    {
        juce::Path p;
        p.addRectangle (r);
        return p;
    }

    bool fillIsOpaque() const
    {
        const auto& fill = stack->fillType;

        if (fill.getOpacity() < 1.0f || fill.isTiledImage())
            return false;

        if (fill.isColour())
            return fill.colour.isOpaque();

        for (int i = 0; i < fill.gradient->getNumColours(); ++i)
            if (! fill.gradient->getColour (i).isOpaque())
                return false;

        return true;
    }

    /** A glyph whose middle an opaque fill paints over is no longer seen. */
    void coverWith (const juce::Path& shape, const juce::AffineTransform& t)
    {
        endText();

        if (! layers.empty() || stack->clip == nullptr || ! fillIsOpaque())
            return;

        const auto toDevice = t.followedBy (stack->transform.getTransform());
        const auto clip = stack->clip->getClipBounds().toFloat();

        for (auto& g : glyphs)
        {
            const auto centre = g.box.getCentre();

            if (! g.hidden && clip.contains (centre) && shape.contains (centre.transformedBy (toDevice.inverted())))
                g.hidden = true;
        }
    }

    int currentText = 0;
    juce::Point<float> lastBaseline;
    std::vector<float> layers;
};

/** The characters of one text, read back from its glyph numbers. */
inline juce::String textOf (const std::vector<Glyph>& glyphs, int text)
{
    juce::String s;

    for (const auto& g : glyphs)
    {
        if (g.text != text)
            continue;

        juce::juce_wchar found = '?';

        for (juce::juce_wchar c = 32; c < 127; ++c)
        {
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            g.font.getGlyphPositions (juce::String::charToString (c), numbers, offsets);

            if (numbers.size() == 1 && numbers[0] == g.number)
            {
                found = c;
                break;
            }
        }

        s << juce::String::charToString (found);
    }

    return s;
}

/** What a reader would stumble over in a window painted through a GlyphRecorder: one line per
    text that is cut short with "...", cut by an edge, nearer to another text than a quarter of the
    smaller font's height or, when squeezing counts, squeezed narrower than its font. Empty when
    every text reads whole. */
inline juce::StringArray findUnreadableTexts (const std::vector<Glyph>& all, bool squeezingCounts = true)
{
    std::vector<Glyph> seen;

    for (const auto& g : all)
        if (! g.hidden)
            seen.push_back (g);

    std::map<int, juce::String> problems;
    const auto note = [&] (int text, const juce::String& what)
    {
        if (problems.count (text) == 0)
            problems[text] = what;
    };

    std::map<int, std::vector<const Glyph*>> texts;
    for (const auto& g : seen)
        texts[g.text].push_back (&g);

    for (const auto& [text, glyphs] : texts)
    {
        const auto& font = glyphs.front()->font;

        if (squeezingCounts && font.getHorizontalScale() < 0.99f)
            note (text, "squeezed to " + juce::String (font.getHorizontalScale(), 2));

        for (const auto* g : glyphs)
            if (g->cut)
                note (text, "cut by an edge");

        juce::Array<int> dot;
        juce::Array<float> offsets;
        font.getGlyphPositions (".", dot, offsets);
        const auto n = glyphs.size();

        if (n >= 4 && glyphs[n - 1]->number == dot[0] && glyphs[n - 2]->number == dot[0] && glyphs[n - 3]->number == dot[0])
            note (text, "cut short with an ellipsis");
    }

    for (size_t i = 0; i < seen.size(); ++i)
    {
        for (size_t j = i + 1; j < seen.size(); ++j)
        {
            const auto& a = seen[i];
            const auto& b = seen[j];

            if (a.text == b.text)
                continue;

            const auto gap = 0.25f * juce::jmin (a.font.getHeight(), b.font.getHeight());

            if (a.box.expanded (gap * 0.5f).intersects (b.box.expanded (gap * 0.5f)))
                note (a.text, "touches \"" + textOf (all, b.text) + "\"");
        }
    }

    juce::StringArray lines;

    for (const auto& [text, what] : problems)
    {
        const auto& glyphs = texts[text];
        auto box = glyphs.front()->box;
        for (const auto* g : glyphs)
            box = box.getUnion (g->box);

        lines.add ("\"" + textOf (all, text) + "\" at " + box.toNearestInt().toString() + ": " + what);
    }

    return lines;
}

/** Paints the component as it would show on screen, through a GlyphRecorder. Images cached by
    components and effects would hide their texts from the recorder, so both are dropped
    first; they only ever hold what painting would draw anyway. */
inline std::vector<Glyph> recordGlyphs (juce::Component& window)
{
    std::function<void (juce::Component&)> uncache = [&] (juce::Component& c)
    {
        c.setBufferedToImage (false);
        c.setComponentEffect (nullptr);

        for (auto* child : c.getChildren())
            uncache (*child);
    };

    uncache (window);

    // The image only gives the clip region its size: nothing is drawn into it.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, window.getWidth()), juce::jmax (1, window.getHeight()), false);
    GlyphRecorder recorder (image);

    {
        juce::Graphics g (recorder);
        window.paintEntireComponent (g, true);
    }

    return recorder.glyphs;
}
} // namespace textfit
