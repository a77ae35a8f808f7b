#pragma once

// Long texts of the exchange formats written in blocks, their long lists made in slices on
// several threads and handed on in order.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "engine/worker_threads.h"

// Where the blocks of a long text go: a file, a stream, a string.
class TTextSink {
 public:
  virtual void WriteBlock(std::string_view Block) = 0;

 protected:
  ~TTextSink() = default;
};

// A sink that hands each block to a callable.
template <class F>
class TTextSinkOf final : public TTextSink {
 public:
  explicit TTextSinkOf(F Fn) : FFn(std::move(Fn)) {}
  void WriteBlock(std::string_view Block) override { FFn(Block); }

 private:
  F FFn;
};

// Text written in blocks: lines gather in a buffer that goes to Sink whenever it holds a block,
// so a long text never lies whole in memory nor is copied as it grows. Sink outlives the writer.
class TTextBlockWriter {
 public:
  explicit TTextBlockWriter(TTextSink& Sink);
  // The buffer to append to; Written hands it on when it is full.
  std::string& Text() { return FText; }
  void Written() {
    if (FText.size() >= kBlockBytes) Flush();
  }
  void Line(std::string_view Text) {
    FText.append(Text);
    FText += "\r\n";
    Written();
  }
  // Text after what was written so far; a long piece goes to Sink as it stands, after the
  // buffer, instead of being copied into the buffer.
  void Append(std::string_view Text);
  // Hands on what the buffer holds; to be called after the last line.
  void Flush();

  static constexpr size_t kBlockBytes = size_t{1} << 20;

 private:
  TTextSink& FSink;
  std::string FText;
};

// Appends the text of the items [Begin, End) of a list to Text.
class TTextSliceMaker {
 public:
  virtual void AppendSlice(size_t Begin, size_t End, std::string& Text) const = 0;

 protected:
  ~TTextSliceMaker() = default;
};

// Writes the text of the items [0, Count) to Out, in their order. A list of four slices or more
// of ThreadedWorkSize(ItemsPerSlice) items is made on up to WorkerThreads() threads (this one
// included), each taking the next slice, while this thread hands the finished slices to Out in
// order, making the next free slice itself while it waits; at most two slices per thread are
// held at a time, so a long text is never held whole. With one core, fewer slices, or no thread
// to be had, the slices are made here one after the other. An exception of Maker or of Out stops
// the other threads and reaches the caller.
void WriteTextSlicesWith(TTextBlockWriter& Out, size_t Count, size_t ItemsPerSlice,
                         const TTextSliceMaker& Maker, TSectionPlace Place = {});

// The same with Append(Begin, End, Text) making a slice's text.
template <class F>
void WriteTextSlices(TTextBlockWriter& Out, size_t Count, size_t ItemsPerSlice, const F& Append,
                     TSectionPlace Place = {}) {
  class TMaker final : public TTextSliceMaker {
   public:
    explicit TMaker(const F& Fn) : FFn(Fn) {}
    void AppendSlice(size_t Begin, size_t End, std::string& Text) const override {
      FFn(Begin, End, Text);
    }

   private:
    const F& FFn;
  };
  WriteTextSlicesWith(Out, Count, ItemsPerSlice, TMaker(Append), Place);
}
