#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <PrismoraImages.h>

// The pictures compiled into the plug-in. Nobody keeps a decoded copy: each
// use fetches from the framework's image cache, keyed by the data's address,
// so every editor in the process shares one decoded image.
namespace EditorImages
{
    inline juce::Image fetch (const char* data, int size)  { return juce::ImageCache::getFromMemory (data, size); }

    inline juce::Image backgroundImage()   { return fetch (PrismoraImages::backgroundImage_png,   PrismoraImages::backgroundImage_pngSize); }
    inline juce::Image sliderThumbImage()  { return fetch (PrismoraImages::sliderThumbImage_png,  PrismoraImages::sliderThumbImage_pngSize); }
    inline juce::Image enableButtonImage() { return fetch (PrismoraImages::enableButtonImage_png, PrismoraImages::enableButtonImage_pngSize); }
    inline juce::Image logoImage()         { return fetch (PrismoraImages::logoImage_png,         PrismoraImages::logoImage_pngSize); }
    inline juce::Image digitStripImage()   { return fetch (PrismoraImages::digitStripImage_png,   PrismoraImages::digitStripImage_pngSize); }
    inline juce::Image decimalPointImage() { return fetch (PrismoraImages::decimalPointImage_png, PrismoraImages::decimalPointImage_pngSize); }
}
