#include "soundcard/AudioStream.h"

#include <portaudio.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "quorvadll/WordScale.h"
#include "soundcard/JackConnections.h"

#ifdef QUORVA_SOUNDCARD_JACK
#include <pa_jack.h>
#endif

namespace quorva_soundcard {
namespace {

using quorva_dll::SampleRateHz;

// How long an opened stream may take to run its callback.
constexpr std::chrono::milliseconds StartLimit(2000);

std::string PaText(PaError error) { return Pa_GetErrorText(error); }

int Callback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags flags, void* user) {
  // PortAudio's flags become StreamTrouble bits here, which keeps SignalPath free of the audio
  // library. Several can be set at once; a flag not listed, such as output priming, does not spoil
  // a recording.
  unsigned trouble = NoTrouble;
  if ((flags & paInputUnderflow) != 0) trouble |= InputUnderflow;
  if ((flags & paInputOverflow) != 0) trouble |= InputOverflow;
  if ((flags & paOutputUnderflow) != 0) trouble |= OutputUnderflow;
  if ((flags & paOutputOverflow) != 0) trouble |= OutputOverflow;
  // The user data is the stream's path, set before the stream starts.
  (*static_cast<std::unique_ptr<SignalPath>*>(user))
      ->Process(static_cast<const float*>(input), static_cast<float*>(output), frames, trouble);
  return paContinue;
}

// An empty name selects PortAudio's default API; otherwise the match is exact, including case. The
// names passed over are collected so that the error can list what exists.
PaHostApiIndex FindHostApi(const std::string& name) {
  if (name.empty()) {
    const PaHostApiIndex index = Pa_GetDefaultHostApi();
    // A negative index is a PortAudio error code, so it can be turned into text directly.
    if (index < 0) throw StreamError("no audio host API: " + PaText(index));
    return index;
  }
  std::string known;
  for (PaHostApiIndex index = 0; index < Pa_GetHostApiCount(); ++index) {
    const PaHostApiInfo* info = Pa_GetHostApiInfo(index);
    if (name == info->name) return index;
    known += std::string(known.empty() ? "" : ", ") + "'" + info->name + "'";
  }
  throw StreamError("no audio host API '" + name + "' (there are: " + known + ")");
}

// The device of `hostApi` named `name`, or its default input or output device.
PaDeviceIndex FindDevice(PaHostApiIndex hostApi, const std::string& name, bool input) {
  const PaHostApiInfo* api = Pa_GetHostApiInfo(hostApi);
  const char* role = input ? "input" : "output";
  if (name.empty()) {
    const PaDeviceIndex device = input ? api->defaultInputDevice : api->defaultOutputDevice;
    if (device == paNoDevice) {
      throw StreamError(std::string("no audio ") + role + " device on '" + api->name + "'");
    }
    return device;
  }
  // Slots count within this host API, while the other PortAudio calls need the global device
  // index, hence the conversion. The first device with the name wins, whatever its direction; the
  // constructor's channel check later refuses one that lacks inputs or outputs.
  for (int slot = 0; slot < api->deviceCount; ++slot) {
    const PaDeviceIndex device = Pa_HostApiDeviceIndexToDeviceIndex(hostApi, slot);
    if (name == Pa_GetDeviceInfo(device)->name) return device;
  }
  throw StreamError(std::string("no audio ") + role + " device '" + name + "' on '" + api->name +
                    "'");
}

}  // namespace

AudioStream::AudioStream(const SoundCardConfig& config, SampleScale scale,
                         std::size_t pairsPerRecording) {
#ifdef QUORVA_SOUNDCARD_JACK
  // The name has to be set before Pa_Initialize, which is where PortAudio opens its JACK client.
  PaJack_SetClientName(config.jackClientName.c_str());
#endif
  const PaError initialized = Pa_Initialize();
  // Thrown outside the try block on purpose: Pa_Terminate, which Close calls, may follow only a
  // successful Pa_Initialize.
  if (initialized != paNoError) throw StreamError("cannot start PortAudio: " + PaText(initialized));
  try {
    const PaHostApiIndex hostApi = FindHostApi(config.hostApi);
    const PaDeviceIndex input = FindDevice(hostApi, config.inputDevice, true);
    const PaDeviceIndex output = FindDevice(hostApi, config.outputDevice, false);
    const PaDeviceInfo* inputInfo = Pa_GetDeviceInfo(input);
    const PaDeviceInfo* outputInfo = Pa_GetDeviceInfo(output);
    const std::string apiName = Pa_GetHostApiInfo(hostApi)->name;
    description_ = input == output ? "'" + std::string(inputInfo->name) + "' (" + apiName + ")"
                                   : "'" + std::string(inputInfo->name) + "' and '" +
                                         outputInfo->name + "' (" + apiName + ")";
    const std::string failure =
        "cannot open " + description_ + " with " + std::to_string(ChannelCount) + " inputs and " +
        std::to_string(ChannelCount) + " outputs at " + std::to_string(SampleRateHz) + " Hz: ";
    if (inputInfo->maxInputChannels < ChannelCount ||
        outputInfo->maxOutputChannels < ChannelCount) {
      throw StreamError(failure + "it has " + std::to_string(inputInfo->maxInputChannels) +
                        " inputs and " + std::to_string(outputInfo->maxOutputChannels) +
                        " outputs");
    }
    const PaStreamParameters inputParameters{input, ChannelCount, paFloat32,
                                             inputInfo->defaultLowInputLatency, nullptr};
    const PaStreamParameters outputParameters{output, ChannelCount, paFloat32,
                                              outputInfo->defaultLowOutputLatency, nullptr};
    const PaError supported =
        Pa_IsFormatSupported(&inputParameters, &outputParameters, SampleRateHz);
    if (supported != paFormatIsSupported) throw StreamError(failure + PaText(supported));

    PaStream* stream = nullptr;
    // With the buffer size unspecified the host chooses it and may vary it, so Process must not
    // assume a fixed frame count. Clipping is off because the generator already limits its peaks
    // to full scale. The user data is the address of path_, which is still empty here.
    const PaError opened = Pa_OpenStream(&stream, &inputParameters, &outputParameters, SampleRateHz,
                                         paFramesPerBufferUnspecified, paClipOff, Callback, &path_);
    if (opened != paNoError) throw StreamError(failure + PaText(opened));
    stream_ = stream;
    const PaStreamInfo* info = Pa_GetStreamInfo(stream);
    // The host may settle on a rate other than the one requested. The sine table and the latency
    // in frames both rest on SampleRateHz, so a different rate would shift tones and recordings.
    if (info->sampleRate != SampleRateHz) {
      throw StreamError(failure + "it runs at " + std::to_string(std::lround(info->sampleRate)) +
                        " Hz");
    }
    // Both latencies are in seconds. For example, 0.010 s in and 0.015 s out make 600 frames at
    // 24000 Hz, and an extra of 40 gives 640.
    loopLatencyFrames_ = std::llround((info->inputLatency + info->outputLatency) * SampleRateHz) +
                         config.extraLatencyFrames;
    // A negative latency would start a recording before the frames it is meant to hold. The
    // message takes the extra off again to show the reported figure: 600 with an extra of -700
    // gives -100 here but prints 600.
    if (loopLatencyFrames_ < 0) {
      throw StreamError(description_ + " reports a loop latency of " +
                        std::to_string(loopLatencyFrames_ - config.extraLatencyFrames) +
                        " frames; extra_latency_frames makes it negative");
    }
    // The stream calls back only once started.
    path_ = std::make_unique<SignalPath>(scale, loopLatencyFrames_, pairsPerRecording);
    // From here the audio thread may use the path at any moment, so path_ must not be replaced or
    // reset while the stream is open.
    const PaError started = Pa_StartStream(stream);
    if (started != paNoError)
      throw StreamError("cannot start " + description_ + ": " + PaText(started));
    if (!config.jackConnections.empty()) {
#ifdef QUORVA_SOUNDCARD_JACK
      const char* client = nullptr;
      // The client name is asked for rather than taken from the configuration, since JACK may
      // assign another one when the wanted name is in use.
      if (PaJack_GetClientName(&client) != paNoError || client == nullptr) {
        throw StreamError(
            "jack_connections: PortAudio has no JACK client (is the JACK server "
            "running?)");
      }
      ConnectJackPorts(client, config.jackConnections);
#else
      throw StreamError("jack_connections: this build of the library has no JACK");
#endif
    }
    // Two buffers processed: the stream runs, and connections made above carry signal.
    const auto limit = std::chrono::steady_clock::now() + StartLimit;
    // Polls the frame counter until it passes the given count and returns the value then seen. The
    // deadline is fixed outside the lambda, so both waits below share one StartLimit.
    const auto awaitFramesBeyond = [&](std::int64_t frames) {
      while (path_->FramesProcessed() <= frames) {
        if (std::chrono::steady_clock::now() > limit) {
          throw StreamError(description_ + " delivered no audio within " +
                            std::to_string(StartLimit.count()) + " ms of its start");
        }
        std::this_thread::sleep_for(PollInterval);
      }
      return path_->FramesProcessed();
    };
    // The inner wait returns the count after the first audio, and the outer one needs progress
    // beyond it. With buffers of 256 frames, a first reading of 256 makes the outer wait last
    // until 512.
    awaitFramesBeyond(awaitFramesBeyond(0));
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the stream and
    // PortAudio are released here.
    Close();
    throw;
  }
}

AudioStream::~AudioStream() { Close(); }

bool AudioStream::Stopped() const {
  // Pa_IsStreamActive gives 1 while active, 0 when not and a negative code on error; the last two
  // both count as stopped.
  return stream_ == nullptr || Pa_IsStreamActive(static_cast<PaStream*>(stream_)) != 1;
}

// Runs once for a successful Pa_Initialize, to balance it. The stream is closed before the library
// terminates, and since this happens in the destructor's body, path_ is destroyed only after the
// callback can no longer reach it.
void AudioStream::Close() {
  if (stream_ != nullptr) {
    PaStream* stream = static_cast<PaStream*>(stream_);
    // Abort, not stop: nothing that is still queued needs to be played, and a device that has
    // gone cannot drain it.
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    stream_ = nullptr;
  }
  Pa_Terminate();
}

}  // namespace quorva_soundcard
