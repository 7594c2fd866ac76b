/*
 * Declares the audio processor the framework hosts. It runs the band enhancer on double blocks,
 * widening float blocks to double and back, and exposes one switch and three gains as parameters.
 * The constructor creates the parameters and starts the update thread; the destructor must end
 * that thread before any member goes. There is only one program, and each program-state call
 * forwards to the plain state call.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "BandEnhancer.h"

#include <atomic>
#include <memory>
#include <thread>

class PrismoraAudioProcessor : public juce::AudioProcessor
{
public:
    PrismoraAudioProcessor();
    ~PrismoraAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    // Owned by the base class's parameter list.
    juce::AudioParameterBool* enableParam = nullptr;
    juce::AudioParameterFloat* phaseParam1 = nullptr;
    juce::AudioParameterFloat* phaseParam2 = nullptr;
    juce::AudioParameterFloat* phaseParam3 = nullptr;

    // Created in the constructor; `processBlock` uses it without a null check.
    std::unique_ptr<BandEnhancer> bandEnhancer;

    std::atomic<bool> threadsStarted { false };
    // Joined in the destructor, or detached when the destructor runs on this thread itself.
    std::thread updateThread;
    std::atomic<bool> updateAvailable { false };

protected:
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

private:
    void startWorkerThreads();
    void checkForUpdate();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrismoraAudioProcessor)
};
