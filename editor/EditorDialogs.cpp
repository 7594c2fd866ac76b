/*
 * Builds the English or Japanese texts of the about box and the new-version dialog, and shows them
 * as modal alert windows that the editor owns. showInfoDialog goes straight to the about box
 * unless the processor's updateAvailable flag is set; otherwise it opens the update dialog, whose
 * close either launches the website (button 1) or falls through to the about box. Both windows
 * report back through SafePointer callbacks, so a callback that fires after the editor is gone
 * does nothing.
 */
#include "PrismoraAudioProcessorEditor.h"
#include "DisplayLanguage.h"

#include <PrismoraIdentity.h>

PrismoraAudioProcessorEditor::AboutTexts PrismoraAudioProcessorEditor::makeAboutTexts (bool japanese)
{
    const juce::String name (PRISMORA_NAME);
    const juce::String copyright = juce::CharPointer_UTF8 ("Copyright © 2026 VELKOR-AUDIO. All rights reserved.");

    juce::StringArray lines;
    lines.add (juce::String ("Version:") + PRISMORA_VERSION_STRING);
    lines.add ({});

    if (japanese)
    {
        lines.add (juce::CharPointer_UTF8 ("サウンドデザイン : トビン・アークウェル"));
        lines.add (juce::CharPointer_UTF8 ("UIデザイン : メラヴォーン"));
        lines.add (juce::CharPointer_UTF8 ("開発 : VELKOR-AUDIO（ヴェルコール・オーディオ）"));
        lines.add (juce::CharPointer_UTF8 ("販売 : （株）ブレンウィック"));
    }
    else
    {
        lines.add ("Sound design : Tobin Arkwell");
        lines.add ("UI Design : MERAVONE");
        lines.add ("Development : VELKOR-AUDIO");
        lines.add ("Distribute : Brenwick Corp.");
    }

    lines.add ({});
    lines.add (copyright);

    // Japanese puts its suffix after the name; English puts "About " before it.
    const auto title = japanese ? name + juce::String (juce::CharPointer_UTF8 ("について"))
                                : "About " + name;

    return { title, lines.joinIntoString ("\n") };
}

PrismoraAudioProcessorEditor::UpdateTexts PrismoraAudioProcessorEditor::makeUpdateTexts (bool japanese)
{
    const juce::String name (PRISMORA_NAME);

    if (japanese)
        return { juce::String (juce::CharPointer_UTF8 ("新しいバージョンの")) + name + juce::String (juce::CharPointer_UTF8 ("がリリースされています")),
                 juce::CharPointer_UTF8 ("Webサイトから新しいバージョンを入手しますか？ "),
                 juce::CharPointer_UTF8 ("はい"),
                 juce::CharPointer_UTF8 ("いいえ") };

    return { "New " + name + " is released",
             "Do you want to get the new version ? ",
             "Yes, open the webpage",
             "No, check later" };
}

// Collects only the chosen language's texts, picked by the case-sensitive "ja" prefix as in
// showInfoDialog. To these it adds the OK label and the 94 printable ASCII characters from 0x21 to
// 0x7e, so one string holds every character these dialogs can draw.
juce::String PrismoraAudioProcessorEditor::everythingTheDialogsDraw (const juce::String& language)
{
    const bool japanese = language.startsWith ("ja");
    const auto about = makeAboutTexts (japanese);
    const auto update = makeUpdateTexts (japanese);
    juce::String all;
    all << about.title << about.text << update.title << update.message
        << update.yesButton << update.noButton << "  OK  ";

    // Printable ASCII as well: the parameter warning shows parameter IDs.
    for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
        all += juce::String::charToString (c);

    return all;
}

void PrismoraAudioProcessorEditor::showInfoDialog()
{
    // Any language tag that does not begin with "ja", "en-US" or "zh-CN" included, gets the
    // English texts.
    const bool japanese = prismora::displayLanguage().startsWith ("ja");
    const auto about = makeAboutTexts (japanese);

    if (! pluginProcessor.updateAvailable.load())
    {
        showAboutBox (about.title, about.text);
        return;
    }

    const auto update = makeUpdateTexts (japanese);
    // Held in a member so the window outlives this call; assigning a new one destroys any earlier
    // update window.
    updateWindow = std::make_unique<juce::AlertWindow> (update.title, update.message, juce::MessageBoxIconType::WarningIcon, nullptr);
    updateWindow->addButton (update.yesButton, 1, juce::KeyPress(), juce::KeyPress());
    updateWindow->addButton (update.noButton, 2, juce::KeyPress(), juce::KeyPress());

    // The callback may come after the editor has gone (closing it ends the
    // dialog with 0): it must then touch nothing.
    juce::Component::SafePointer<PrismoraAudioProcessorEditor> editor (this);
    // The about texts are captured by value so that declining the update can still open the about
    // box.
    auto onClosed = [editor, about] (int result)
    {
        if (auto* e = editor.getComponent())
            e->onUpdateDialogClosed (result, about.title, about.text);
    };

    // The last argument leaves deletion to updateWindow rather than to the modal manager.
    updateWindow->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onClosed)), false);
    updateWindow->grabKeyboardFocus();
}

void PrismoraAudioProcessorEditor::showAboutBox (const juce::String& title, const juce::String& text)
{
    aboutWindow = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon, nullptr);
    aboutWindow->addButton ("  OK  ", 1, juce::KeyPress(), juce::KeyPress());
    aboutWindow->setMessage (text);

    juce::Component::SafePointer<PrismoraAudioProcessorEditor> editor (this);
    auto onClosed = [editor] (int result)
    {
        if (auto* e = editor.getComponent())
            e->onAboutBoxClosed (result);
    };

    aboutWindow->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onClosed)), false);
    aboutWindow->grabKeyboardFocus();
}

void PrismoraAudioProcessorEditor::onUpdateDialogClosed (int result, const juce::String& aboutTitle, const juce::String& aboutText)
{
    if (updateWindow != nullptr)
    {
        updateWindow->exitModalState (result);
        updateWindow->setVisible (false);
    }

    // Only button 1 ("yes") opens the site. Button 2 or any other result leads on to the about
    // box.
    if (result == 1)
    {
        // A build-time constant: never an address from outside.
        juce::URL (PRISMORA_WEBSITE).launchInDefaultBrowser();
        return;
    }

    showAboutBox (aboutTitle, aboutText);
}

// Ends the modal state and hides the window; it stays allocated until the next showAboutBox
// replaces it.
void PrismoraAudioProcessorEditor::onAboutBoxClosed (int result)
{
    if (aboutWindow != nullptr)
    {
        aboutWindow->exitModalState (result);
        aboutWindow->setVisible (false);
    }
}
