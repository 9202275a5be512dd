// Draws every image of the editor and writes them as PNG files into one folder:
//   k746_art <output folder> <font file>
//   k746_art --sheet <output file> <font file>
//   k746_art --check <folder drawn before> <font file>
// The output is the same bytes on every run: all randomness is seeded, and the face's glyphs are
// all loaded before the workers start. The second form draws one overview of the raw art (first,
// middle and last frame of every strip) for a quick look. The third draws every image that sets
// text again, alone on one thread, and fails unless each is byte for byte the one in the folder.
#include "ArtKit.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace
{
// The images that set text, one file name per line, written beside the images.
constexpr const char* textImagesList = "text-images.txt";

juce::MemoryBlock drawPng (const Art::ImageSpec& spec)
{
    const auto image = Art::render (spec);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock();
}

int checkTextImages (const std::vector<Art::ImageSpec>& specs, const juce::File& folder)
{
    juce::StringArray listed;
    listed.addLines (folder.getChildFile (textImagesList).loadFileAsString());
    listed.removeEmptyStrings();
    if (listed.isEmpty())
    {
        std::fprintf (stderr, "no images that set text are listed in %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    int mismatches = 0;
    for (const auto& file : listed)
    {
        const auto spec = std::find_if (specs.begin(), specs.end(), [&] (const auto& s) { return s.file == file; });
        juce::MemoryBlock drawn;
        if (spec == specs.end() || ! folder.getChildFile (file).loadFileAsData (drawn) || drawn != drawPng (*spec))
        {
            std::fprintf (stderr, "%s differs from the same image drawn alone on one thread\n", file.toRawUTF8());
            ++mismatches;
        }
    }
    std::printf ("%d images that set text checked, %d differ\n", listed.size(), mismatches);
    return mismatches == 0 ? 0 : 1;
}

int writeSheet (const std::vector<Art::ImageSpec>& specs, const juce::File& target)
{
    const int width = 2400;
    juce::Image sheet (juce::Image::RGB, width, 3000, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202226));
    int x = 10, y = 10, rowHeight = 0;
    for (const auto& spec : specs)
    {
        if (spec.width > 1000)
            continue; // backgrounds: see the editor screenshots
        const auto image = Art::render (spec);
        std::vector<int> frames { 0 };
        if (spec.frames > 2)
            frames.push_back (spec.frames / 2);
        if (spec.frames > 1)
            frames.push_back (spec.frames - 1);
        const int cellWidth = (spec.width + 6) * (int) frames.size() + 4;
        if (x + cellWidth > width)
        {
            x = 10;
            y += rowHeight + 30;
            rowHeight = 0;
        }
        for (size_t i = 0; i < frames.size(); ++i)
            g.drawImageAt (image.getClippedImage ({ 0, frames[i] * spec.frameHeight, spec.width, spec.frameHeight }),
                           x + (int) i * (spec.width + 6), y);
        g.setColour (juce::Colours::white);
        g.setFont (13.0f);
        g.drawText (spec.file, x, y + spec.frameHeight + 2, cellWidth, 16, juce::Justification::left);
        x += juce::jmax (cellWidth, 140) + 10;
        rowHeight = juce::jmax (rowHeight, spec.frameHeight);
    }
    juce::FileOutputStream out (target);
    return out.openedOk() && out.truncate().wasOk() && juce::PNGImageFormat().writeImageToStream (sheet.getClippedImage ({ 0, 0, width, juce::jmin (3000, y + rowHeight + 30) }), out) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <output folder> <font file>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const bool sheetOnly = juce::String (argv[1]) == "--sheet";
    const bool check = juce::String (argv[1]) == "--check";
    const bool flagged = sheetOnly || check;
    if (flagged && argc < 4)
        return 2;
    const juce::File outputFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[flagged ? 2 : 1]));
    const juce::File fontFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[flagged ? 3 : 2]));
    if (! flagged && ! outputFolder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", outputFolder.getFullPathName().toRawUTF8());
        return 1;
    }
    Art::loadFace (fontFile);
    if (Art::face (20.0f).getTypefaceName() == juce::Font (20.0f).getTypefaceName())
    {
        std::fprintf (stderr, "cannot load the font %s\n", fontFile.getFullPathName().toRawUTF8());
        return 1;
    }

    std::vector<Art::ImageSpec> specs;
    Art::addKnobImages (specs);
    Art::addFaderImages (specs);
    Art::addButtonImages (specs);
    Art::addDisplayImages (specs);
    Art::addBackgroundImages (specs);

    if (sheetOnly)
        return writeSheet (specs, outputFolder);
    if (check)
        return checkTextImages (specs, outputFolder);

    // The big strips dominate; render them on every core.
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };
    std::mutex listLock;
    juce::StringArray textImages;
    auto worker = [&]
    {
        for (size_t i = next++; i < specs.size(); i = next++)
        {
            const auto& spec = specs[i];
            Art::takeTextDrawn();
            const auto png = drawPng (spec);
            if (Art::takeTextDrawn())
            {
                const std::lock_guard<std::mutex> hold (listLock);
                textImages.add (spec.file);
            }
            if (! outputFolder.getChildFile (spec.file).replaceWithData (png.getData(), png.getSize()))
                failed = true;
        }
    };
    std::vector<std::thread> threads;
    const int count = juce::jlimit (1, 16, (int) std::thread::hardware_concurrency());
    for (int t = 0; t < count; ++t)
        threads.emplace_back (worker);
    for (auto& t : threads)
        t.join();

    if (const auto outside = Art::textOutsideGlyphSet(); outside.isNotEmpty())
    {
        std::fprintf (stderr, "the text \"%s\" has characters outside the preloaded glyphs\n", outside.toRawUTF8());
        return 1;
    }
    textImages.sort (false);
    if (! outputFolder.getChildFile (textImagesList).replaceWithText (textImages.joinIntoString ("\n") + "\n"))
        failed = true;
    if (failed)
    {
        std::fprintf (stderr, "cannot write the images into %s\n", outputFolder.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("%d images in %s\n", (int) specs.size(), outputFolder.getFullPathName().toRawUTF8());
    return 0;
}
