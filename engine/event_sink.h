// Whoever waits for a long-running command to finish (an event loop) is an
// event sink; whatever carries the command out (a sound copy, a fade, an
// animation, a movie) holds a SinkRef to it. The reference turns null when the
// sink is destroyed, so a report to a loop that has gone is dropped.
#pragma once

#include <memory>

class CEventSink;

class SinkRef {
public:
    SinkRef() = default;

    CEventSink* Get() const { return cell_ ? *cell_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const SinkRef& other) const { return Get() == other.Get(); }
    bool Refers(const CEventSink* sink) const { return sink && Get() == sink; }
    void Reset() { cell_.reset(); }

    // Sends the report when the sink still exists; false when it was dropped.
    inline bool Report(const char* word, const char* argument = nullptr) const;

private:
    friend class CEventSink;
    explicit SinkRef(std::shared_ptr<CEventSink* const> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<CEventSink* const> cell_;
};

class CEventSink {
public:
    CEventSink() : cell_(std::make_shared<CEventSink*>(this)) {}
    virtual ~CEventSink() { *cell_ = nullptr; }
    CEventSink(const CEventSink&) = delete;
    CEventSink& operator=(const CEventSink&) = delete;

    // A command finished: its word and, for "waitfor", its argument.
    virtual void EventDone(const char* word, const char* argument) = 0;

    SinkRef Ref() const { return SinkRef(cell_); }

private:
    std::shared_ptr<CEventSink*> cell_;
};

// Null-safe access for holders that may hold a null sink pointer.
inline SinkRef RefOf(const CEventSink* sink) { return sink ? sink->Ref() : SinkRef(); }

inline bool SinkRef::Report(const char* word, const char* argument) const {
    CEventSink* sink = Get();
    if (!sink) return false;
    sink->EventDone(word, argument);
    return true;
}
