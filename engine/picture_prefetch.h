// Pictures decoded ahead on worker threads while a batch of scene files is
// read. A dry read of the files first hands over each picture's bytes, in
// the order the real read will ask for them; the real read then takes them
// decoded, waiting only for one still being decoded. Reading the files and
// making textures stay on the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/picture_bytes.h"
#include "engine/tile_set.h"
#include "platform/image.h"

class CPicturePrefetch;
// The batch being read, if any.
extern CPicturePrefetch* gPicturePrefetch;

class CPicturePrefetch {
public:
    struct Limits {
        int threads = 0;  // 0: DefaultWorkers(), at least 1
        // File bytes queued and not yet decoded, at most; beyond it pictures
        // are not queued. One picture is always let in.
        size_t queuedBytes = size_t(128) << 20;
        // Decoded pixels not yet taken, at most; beyond it the workers wait.
        size_t heldBytes = size_t(128) << 20;
    };

    explicit CPicturePrefetch(Limits limits);
    CPicturePrefetch() : CPicturePrefetch(Limits{}) {}
    ~CPicturePrefetch();
    CPicturePrefetch(const CPicturePrefetch&) = delete;
    CPicturePrefetch& operator=(const CPicturePrefetch&) = delete;

    // One fewer than the cores this program may run on, at most 6: the
    // calling thread keeps one to read and make textures.
    static int DefaultWorkers();
    // Whether sprites take their pictures from this prefetch (the first one
    // made is, until it goes). Off while its pictures wait for the read that
    // will ask for them, so that sprites made meanwhile decode their own.
    void SetCurrent(bool on);

    // Whether the installed decoder may run on other threads and another
    // core is there to run them; else decoding ahead only adds the dry read
    // and the hand-over to the decoding.
    static bool Possible();

    // The dry read: pictures are handed over here instead of being decoded.
    bool Gathering() const { return gathering_; }
    // Ending the dry read ends the queue too: a worker that then finds
    // nothing left to decode is done, so that the prefetch goes without
    // waiting for its workers to wake.
    void SetGathering(bool on);

    // Queues a picture: `path` as it will be asked for, decoded as `type`.
    // Beyond the queue's limit the picture is not queued; it is then decoded
    // when it is asked for. A picture already queued is not queued again:
    // the sprites that show it share the tiles of the first.
    void Add(const char* path, platform::ImageType type, PictureBytes bytes);

    // Cuts a decoded picture into new tiles of `tiles`; false when it could
    // not (the tiles made so far are then let go).
    using TileMaker = bool (*)(const char* path, const platform::Image& image, TileSet& tiles);
    // With a maker, a take that waits for its picture makes the tiles of
    // pictures after it that are decoded already, so that making textures
    // goes on while the workers decode rather than after them.
    void MakeTilesWith(TileMaker maker) { maker_ = maker; }

    enum class Taken { NotQueued, Decoded, Made, Failed };
    // The next queued picture of `path`, decoded into `image` (decoded here
    // if no worker has started on it), or, when its tiles were made while
    // waiting for another, moved into `tiles` (Made; only with a maker and
    // `tiles`). NotQueued too when its bytes could not be read: the caller
    // reads it as LoadFile does. Queued pictures before it that were not
    // taken are dropped: the real read did not ask for them.
    Taken Take(const char* path, platform::Image& image, TileSet* tiles = nullptr);

    // Pictures decoded ahead of being asked for (mostly by the workers).
    int DecodedAhead() const { return decodedAhead_.load(); }

private:
    struct Entry {
        std::string path;
        platform::ImageType type = platform::ImageType::Auto;
        PictureBytes bytes;
        enum class State { Queued, Decoding, Done, Failed, Unread, Taken } state = State::Queued;
        bool dropped = false;
        platform::Image image;
        // Made while a take waited (Done, no image left), or tried and failed.
        std::unique_ptr<TileSet> tiles;
        bool makeTried = false;
    };

    void Work();
    // Whether a queued picture waits to be decoded (the cursor moved to the
    // first), with room to hold it. Under the lock.
    bool WorkWaiting();
    // The queued picture a thread decodes next: the largest file for a
    // worker, so that the long decodes start first; the smallest for a take
    // that waits, so that it is soon back to making textures. Under the
    // lock, with work waiting.
    size_t NextToDecode(bool largest) const;
    // Reads an entry's bytes, decodes them in the device's order and surveys
    // the texels, on the thread that decodes it, without the lock. A
    // picture whose bytes could not be read is left to the real read, which
    // reads it as it reads any picture not queued.
    enum class Outcome { Decoded, Damaged, Unread };
    Outcome ReadAndDecode(Entry& entry, platform::Image& image) const;
    static Taken TakenAs(Outcome outcome) {
        return outcome == Outcome::Decoded ? Taken::Decoded
               : outcome == Outcome::Damaged ? Taken::Failed
                                             : Taken::NotQueued;
    }
    // Decodes that picture, the lock let go meanwhile.
    void DecodeNext(std::unique_lock<std::mutex>& lock, bool largest);
    // A decoded picture after `at` whose tiles are not made yet, or null.
    // Under the lock.
    Entry* ToMakeAfter(size_t at);
    // Makes its tiles, the lock let go meanwhile (only the taking thread
    // touches a decoded entry).
    void MakeTiles(Entry& entry, std::unique_lock<std::mutex>& lock);
    // Frees what an entry holds once nobody will take it.
    void Drop(Entry& entry);
    // Wakes the workers when taking made room under the held limit.
    void WakeIfRoom(bool wasFull);
    static size_t PixelBytes(const platform::Image& image) { return image.pixels.size() * sizeof(uint32_t); }

    Limits limits_;
    platform::ImageDecoder* decoder_ = nullptr;
    platform::TexelOrder order_;  // the device's, decoded in
    TileMaker maker_ = nullptr;
    bool gathering_ = false;

    std::mutex mutex_;
    std::condition_variable work_;     // for the workers: a picture queued, room to hold one, stop
    std::condition_variable decoded_;  // for the real read: a decode ended
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_set<std::string> queuedNames_;  // in lower case
    size_t nextToDecode_ = 0;  // no picture before it is queued
    size_t nextToTake_ = 0;    // the real read's cursor
    size_t queuedBytes_ = 0;   // file bytes not yet decoded
    size_t heldPixels_ = 0;    // decoded bytes not yet taken
    bool stop_ = false;
    bool closed_ = false;  // the dry read ended: nothing more is queued
    bool started_ = false;
    int working_ = 0;                // workers not yet out of Work
    std::condition_variable left_;  // for the destructor: a worker left
    std::atomic<int> decodedAhead_{0};
};

// Whether a dry read is running: it makes no textures, opens no videos and
// logs nothing the real read will log.
inline bool GatheringPictures() { return gPicturePrefetch != nullptr && gPicturePrefetch->Gathering(); }
