/*
 * Sets up a global test environment that starts the GUI framework under X11, with X errors ignored
 * and update checks sent to a closed local port, and shuts it down after every test has run. Tests
 * drive the framework through pump and pumpUntil, which run its message loop on the calling
 * thread. EditorHarness owns a processor and its editor, and ParameterRecorder logs each
 * parameter's value and gesture events as strings. The alert helpers find, read and dismiss
 * visible alert windows. The remaining helpers scope locale variables, count ink pixels and save
 * PNG snapshots.
 */
#include "EditorTestSupport.h"

#include <TestHooks.h>

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#undef KeyPress   // an X event name that hides the framework's class

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace juce
{
    // The framework's own single step of the message loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // With no window manager the framework provokes harmless X errors that
    // Xlib's default handler would turn into an exit.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    struct GuiEnvironment : ::testing::Environment
    {
        // XInitThreads comes first because Xlib requires it before any other Xlib call when
        // several threads use the display.
        void SetUp() override
        {
            XInitThreads();
            XSetErrorHandler (ignoreXError);
            // No update server here: checks fail at once against a closed port.
            prismoraTestSetUpdateAddress ("http://127.0.0.1:9/prismora_update.php?v=1.0.6");
            // The framework is created last, so its X connection opens only after threading is
            // enabled and the error handler is installed.
            gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        // Alerts are dismissed and their callbacks pumped while the framework still exists;
        // resetting gui then shuts it down.
        void TearDown() override
        {
            editortest::dismissAllAlerts();
            editortest::pump (50);
            gui.reset();
        }

        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    // This registers the environment during static initialisation, before any test runs; gtest
    // takes ownership of the pointer.
    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment());
}

namespace editortest
{
    // This dispatches messages for the whole period, even when the queue runs dry, and sleeps 1 ms
    // on an empty queue instead of spinning. For example, pump (50) returns after about 50 ms.
    void pump (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // done is checked before the deadline, so a condition that already holds returns true even
    // with a zero timeout. False means the deadline passed with done still false.
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    //==========================================================================
    EditorHarness::EditorHarness() : processor (std::make_unique<PrismoraAudioProcessor>())
    {
        // Joined at once, so the failed check's answer arrives before any test sets its flags.
        finishUpdateCheck();
    }

    void EditorHarness::finishUpdateCheck()
    {
        // Its (failing) answer would otherwise overwrite a flag a test sets.
        if (processor->updateThread.joinable())
            processor->updateThread.join();
    }

    EditorHarness::~EditorHarness()
    {
        // The editor goes first because closeEditor calls back into the processor.
        closeEditor();
        processor.reset();
    }

    void EditorHarness::openEditor()
    {
        // Any earlier editor is closed through the format-layer path before the processor hands
        // out a new one, which editor then owns.
        closeEditor();
        editor.reset (processor->createEditorIfNeeded());
    }

    void EditorHarness::closeEditor()
    {
        // What a format layer does before it deletes the editor.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());

        editor.reset();
    }

    void EditorHarness::showOnDesktop()
    {
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        // The outcome of the wait is not checked; a test that needs the window must check
        // isShowing itself.
        pumpUntil ([this] { return editor->isShowing(); });
    }

    juce::Slider& EditorHarness::slider (int index) const
    {
        // Child indices follow the order in which the editor adds its children. The jassert stops
        // only debug builds, and a wrong index yields a null reference.
        auto* s = dynamic_cast<juce::Slider*> (editor->getChildComponent (index));
        jassert (s != nullptr);
        return *s;
    }

    juce::ToggleButton& EditorHarness::enableButton() const
    {
        // Index 0 is taken to be the switch; the logo and notice buttons below rely on indices 4
        // and 5 in the same way.
        return *dynamic_cast<juce::ToggleButton*> (editor->getChildComponent (0));
    }

    juce::ImageButton& EditorHarness::logoButton() const
    {
        return *dynamic_cast<juce::ImageButton*> (editor->getChildComponent (4));
    }

    juce::ImageButton& EditorHarness::noticeButton() const
    {
        return *dynamic_cast<juce::ImageButton*> (editor->getChildComponent (5));
    }

    //==========================================================================
    ParameterRecorder::ParameterRecorder (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ParameterRecorder::~ParameterRecorder()
    {
        // Listeners must be removed here, while the processor and its parameters are still alive.
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    static std::string parameterName (juce::AudioProcessor& p, int index)
    {
        return p.getParameters()[index]->getName (100).toStdString();
    }

    void ParameterRecorder::parameterValueChanged (int index, float newValue)
    {
        char value[32];
        std::snprintf (value, sizeof (value), "%.3f", (double) newValue);
        // A change to 0.5 is logged as "value <name> 0.500", with the name cut to 100 characters.
        events.push_back ("value " + parameterName (processor, index) + " " + value);
    }

    void ParameterRecorder::parameterGestureChanged (int index, bool starting)
    {
        // Gestures are logged as "begin <name>" or "end <name>", interleaved with value events in
        // arrival order.
        events.push_back ((starting ? "begin " : "end ") + parameterName (processor, index));
    }

    //==========================================================================
    std::vector<juce::AlertWindow*> visibleAlertWindows()
    {
        std::vector<juce::AlertWindow*> result;
        auto& desktop = juce::Desktop::getInstance();

        // This walks from the top desktop component down, so the first entry is the frontmost
        // visible alert.
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (alert->isVisible())
                    result.push_back (alert);

        return result;
    }

    AlertContents readAlert (juce::AlertWindow& alert)
    {
        AlertContents contents;
        contents.title = alert.getName();
        // The framework keeps the message for screen readers as "title. message".
        contents.message = alert.getDescription().fromFirstOccurrenceOf (contents.title + ". ", false, false);
        contents.icon = alert.getAlertType();

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                contents.buttons.add (button->getButtonText());
                contents.results.push_back (button->getCommandID());

                // anyShortcut becomes true if any button is registered for any of these six keys.
                for (auto key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey),
                                  juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('y'), juce::KeyPress ('n'), juce::KeyPress ('o') })
                    contents.anyShortcut = contents.anyShortcut || button->isRegisteredForShortcut (key);
            }

        return contents;
    }

    juce::TextButton* findAlertButton (juce::AlertWindow& alert, const juce::String& text)
    {
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == text)
                    return button;

        return nullptr;
    }

    void dismissAllAlerts()
    {
        // Up to 20 rounds allow for alerts whose callbacks open further alerts.
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            const auto alerts = visibleAlertWindows();

            if (alerts.empty())
                return;

            for (auto* alert : alerts)
                alert->exitModalState (0);

            // This gives the modal callbacks time to run before the windows are checked again.
            pump (20);

            // Our own dialogs are only hidden by their callback; the
            // framework's own alerts delete themselves.
            for (auto* alert : visibleAlertWindows())
                alert->setVisible (false);
        }
    }

    ScopedLocaleEnvironment::ScopedLocaleEnvironment (const char* language, const char* lcAll, const char* lcMessages, const char* lang)
    {
        const std::pair<const char*, const char*> settings[] { { "LANGUAGE", language }, { "LC_ALL", lcAll },
                                                               { "LC_MESSAGES", lcMessages }, { "LANG", lang } };

        // Each old value is saved before it is replaced; a null argument unsets the variable.
        for (const auto& [name, value] : settings)
        {
            const char* old = std::getenv (name);
            saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);

            if (value != nullptr)
                setenv (name, value, 1);
            else
                unsetenv (name);
        }
    }

    ScopedLocaleEnvironment::~ScopedLocaleEnvironment()
    {
        // Variables that were unset before are unset again, not set to empty.
        for (const auto& [name, value] : saved)
        {
            if (value)
                setenv (name.c_str(), value->c_str(), 1);
            else
                unsetenv (name.c_str());
        }
    }

    int inkPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
    {
        // The area is clipped to the image first, so an area outside the image counts 0.
        area = area.getIntersection (image.getBounds());
        int ink = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ink += std::abs (image.getPixelAt (x, y).getBrightness() - ground.getBrightness()) > 0.3f ? 1 : 0;

        return ink;
    }

    juce::File artefactFolder()
    {
        const char* build = std::getenv ("PRISMORA_BUILD_DIR");
        // PRISMORA_BUILD_DIR is used when set, otherwise the current working directory.
        auto folder = juce::File (build != nullptr ? juce::String (build) : juce::File::getCurrentWorkingDirectory().getFullPathName())
                          .getChildFile ("editor-snapshots");
        folder.createDirectory();
        return folder;
    }

    void saveArtefact (const juce::Image& image, const juce::String& name)
    {
        auto file = artefactFolder().getChildFile (name + ".png");
        // FileOutputStream writes on after an existing file's end, so the old snapshot is removed
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
