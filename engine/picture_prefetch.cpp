#include "engine/picture_prefetch.h"

#include <algorithm>
#include <utility>

#include "engine/display_device.h"
#include "engine/names.h"
#include "platform/cores.h"
#include "platform/services.h"

CPicturePrefetch* gPicturePrefetch = nullptr;

namespace {

constexpr int kMostThreads = 6;

int ThreadsFor(int asked) {
    if (asked > 0) return asked;
    return std::max(CPicturePrefetch::DefaultWorkers(), 1);
}

platform::ImageDecoder* SharedDecoder() {
    platform::ImageDecoder* decoder = platform::GetServices().images;
    return decoder != nullptr && decoder->DecodesOnAnyThread() ? decoder : nullptr;
}

}  // namespace

CPicturePrefetch::CPicturePrefetch(Limits limits)
    : limits_(limits), decoder_(SharedDecoder()), order_(gDevice ? gDevice->GetCaps().texelOrder : platform::TexelOrder::Bgra) {
    limits_.threads = ThreadsFor(limits.threads);
    if (gPicturePrefetch == nullptr) gPicturePrefetch = this;
}

CPicturePrefetch::~CPicturePrefetch() {
    {
        std::unique_lock lock(mutex_);
        stop_ = true;
        work_.notify_all();
        // Not joined: a worker that has left touches nothing of this, and
        // the rest of its ending (its stack given back) is not waited for.
        left_.wait(lock, [this] { return working_ == 0; });
    }
    if (gPicturePrefetch == this) gPicturePrefetch = nullptr;
}

int CPicturePrefetch::DefaultWorkers() { return std::min(platform::UsableCores() - 1, kMostThreads); }

bool CPicturePrefetch::Possible() { return SharedDecoder() != nullptr && DefaultWorkers() > 0; }

void CPicturePrefetch::SetCurrent(bool on) {
    if (on && gPicturePrefetch == nullptr) gPicturePrefetch = this;
    if (!on && gPicturePrefetch == this) gPicturePrefetch = nullptr;
}

void CPicturePrefetch::SetGathering(bool on) {
    gathering_ = on;
    if (on) return;
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    work_.notify_all();
}

void CPicturePrefetch::Add(const char* path, platform::ImageType type, PictureBytes bytes) {
    if (decoder_ == nullptr || path == nullptr || bytes.Empty()) return;
    const std::lock_guard lock(mutex_);
    if (queuedBytes_ > 0 && queuedBytes_ + bytes.Size() > limits_.queuedBytes) return;
    // Decoded once: the real read shares the first one's tiles.
    std::string folded(path);
    for (char& c : folded) c = FoldCase(c);
    if (!queuedNames_.insert(std::move(folded)).second) return;
    queuedBytes_ += bytes.Size();
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    entry->type = type;
    entry->bytes = std::move(bytes);
    entries_.push_back(std::move(entry));
    // The threads start with the first picture: a batch without pictures
    // costs none.
    if (!started_) {
        started_ = true;
        for (int i = 0; i < limits_.threads; ++i) {
            std::thread([this] { Work(); }).detach();
            ++working_;
        }
    }
    work_.notify_one();
}

bool CPicturePrefetch::WorkWaiting() {
    while (nextToDecode_ < entries_.size() && entries_[nextToDecode_]->state != Entry::State::Queued)
        ++nextToDecode_;
    // Past the limit the workers wait for the real read to take pictures; it
    // decodes a picture itself rather than wait for them.
    return nextToDecode_ < entries_.size() && heldPixels_ < limits_.heldBytes;
}

size_t CPicturePrefetch::NextToDecode(bool largest) const {
    size_t chosen = nextToDecode_;
    for (size_t i = nextToDecode_ + 1; i < entries_.size(); ++i) {
        const Entry& entry = *entries_[i];
        if (entry.state != Entry::State::Queued) continue;
        const size_t size = entry.bytes.Size(), best = entries_[chosen]->bytes.Size();
        if (largest ? size > best : size < best) chosen = i;
    }
    return chosen;
}

CPicturePrefetch::Outcome CPicturePrefetch::ReadAndDecode(Entry& entry, platform::Image& image) const {
    if (!entry.bytes.Fetch()) return Outcome::Unread;
    image.order = order_;
    image.survey = {};
    if (!decoder_->Decode(entry.bytes.Data(), entry.bytes.Size(), entry.type, image)) return Outcome::Damaged;
    if (image.pixels.size() == size_t(image.info.width) * size_t(image.info.height))
        image.survey = platform::SurveyTexels(image.pixels.data(), image.info.width, image.info.height, image.info.width);
    return Outcome::Decoded;
}

void CPicturePrefetch::DecodeNext(std::unique_lock<std::mutex>& lock, bool largest) {
    Entry& entry = *entries_[NextToDecode(largest)];
    entry.state = Entry::State::Decoding;
    lock.unlock();
    // The entry's bytes are this thread's alone while it decodes.
    platform::Image image;
    const Outcome outcome = ReadAndDecode(entry, image);
    lock.lock();
    queuedBytes_ -= entry.bytes.Size();
    entry.bytes.Clear();
    ++decodedAhead_;
    if (outcome == Outcome::Unread) {
        entry.state = Entry::State::Unread;
    } else if (outcome == Outcome::Damaged) {
        entry.state = Entry::State::Failed;
    } else if (!entry.dropped) {
        heldPixels_ += PixelBytes(image);
        entry.image = std::move(image);
        entry.state = Entry::State::Done;
    } else {
        entry.state = Entry::State::Done;
    }
    // Only the real read waits for a decode; the other workers wait for work.
    decoded_.notify_all();
}

void CPicturePrefetch::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || WorkWaiting() || (closed_ && nextToDecode_ >= entries_.size()); });
        if (stop_ || nextToDecode_ >= entries_.size()) break;
        DecodeNext(lock, true);
    }
    // The last this thread does with the prefetch: the lock is let go on
    // the way out, before the destructor can take it.
    --working_;
    left_.notify_all();
}

void CPicturePrefetch::WakeIfRoom(bool wasFull) {
    // Workers wait on the held pixels only once the limit is reached.
    if (wasFull && heldPixels_ < limits_.heldBytes) work_.notify_all();
}

void CPicturePrefetch::Drop(Entry& entry) {
    entry.dropped = true;
    switch (entry.state) {
        case Entry::State::Queued:
            queuedBytes_ -= entry.bytes.Size();
            entry.bytes.Clear();
            entry.state = Entry::State::Taken;
            break;
        case Entry::State::Done:
            heldPixels_ -= PixelBytes(entry.image);
            entry.image = {};
            entry.tiles.reset();
            break;
        default:
            break;  // a worker still decoding it keeps nothing
    }
}

CPicturePrefetch::Entry* CPicturePrefetch::ToMakeAfter(size_t at) {
    for (size_t i = at + 1; i < entries_.size(); ++i) {
        Entry& entry = *entries_[i];
        if (entry.state == Entry::State::Done && !entry.dropped && !entry.makeTried) return &entry;
    }
    return nullptr;
}

void CPicturePrefetch::MakeTiles(Entry& entry, std::unique_lock<std::mutex>& lock) {
    entry.makeTried = true;
    lock.unlock();
    auto tiles = std::make_unique<TileSet>();
    const bool made = maker_(entry.path.c_str(), entry.image, *tiles);
    lock.lock();
    // Not made: the take cuts it again and reports as it always does.
    if (!made) return;
    const bool wasFull = heldPixels_ >= limits_.heldBytes;
    heldPixels_ -= PixelBytes(entry.image);
    entry.image = {};
    entry.tiles = std::move(tiles);
    WakeIfRoom(wasFull);
}

CPicturePrefetch::Taken CPicturePrefetch::Take(const char* path, platform::Image& image, TileSet* tiles) {
    if (path == nullptr) return Taken::NotQueued;
    std::unique_lock lock(mutex_);
    size_t at = nextToTake_;
    while (at < entries_.size() && !NamesEqual(entries_[at]->path.c_str(), path)) ++at;
    if (at == entries_.size()) return Taken::NotQueued;
    const bool wasFull = heldPixels_ >= limits_.heldBytes;
    for (size_t i = nextToTake_; i < at; ++i) Drop(*entries_[i]);
    nextToTake_ = at + 1;
    WakeIfRoom(wasFull);

    Entry& entry = *entries_[at];
    if (entry.state == Entry::State::Queued) {
        entry.state = Entry::State::Decoding;
        lock.unlock();
        const Outcome outcome = ReadAndDecode(entry, image);
        lock.lock();
        queuedBytes_ -= entry.bytes.Size();
        entry.bytes.Clear();
        entry.state = Entry::State::Taken;
        return TakenAs(outcome);
    }
    // While a worker decodes it, this thread makes the textures of pictures
    // after it that are decoded (only it can), else decodes the next, rather
    // than stand idle.
    const bool makes = maker_ != nullptr && tiles != nullptr;
    while (entry.state == Entry::State::Decoding) {
        if (Entry* ready = makes ? ToMakeAfter(at) : nullptr)
            MakeTiles(*ready, lock);
        else if (WorkWaiting())
            DecodeNext(lock, false);
        else
            decoded_.wait(lock, [&] {
                return entry.state != Entry::State::Decoding || (makes && ToMakeAfter(at) != nullptr);
            });
    }
    // Its bytes could not be read: the caller reads it as any picture.
    if (entry.state == Entry::State::Unread) {
        entry.state = Entry::State::Taken;
        return Taken::NotQueued;
    }
    if (entry.tiles != nullptr && tiles != nullptr) {
        *tiles = std::move(*entry.tiles);
        entry.tiles.reset();
        entry.state = Entry::State::Taken;
        return Taken::Made;
    }
    const bool failed = entry.state == Entry::State::Failed;
    if (!failed) {
        const bool full = heldPixels_ >= limits_.heldBytes;
        heldPixels_ -= PixelBytes(entry.image);
        std::swap(image, entry.image);
        entry.image = {};
        WakeIfRoom(full);
    }
    entry.state = Entry::State::Taken;
    return failed ? Taken::Failed : Taken::Decoded;
}
