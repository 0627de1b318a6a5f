// Jobs for the communication service's background context and their results.
//
// Job contract: execute() runs in the background context, again while it returns
// 0x4000FFFF (not finished), never concurrently with itself. The result (if any) is
// told started() before the first execute, then completed() for a final status of 0
// or above, failed(status) for a negative one, or aborted() when the job is dropped
// unfinished. An owned job is destroyed by the communication service after it ended.
#pragma once
#include <cstdint>

namespace kest {

class IFunction {
 public:
  virtual ~IFunction() {}
  virtual int32_t execute() = 0;
};

class IAsyncResult {
 public:
  virtual ~IAsyncResult() {}
  virtual bool started() = 0;
  virtual bool failed(int32_t status) = 0;
  virtual bool completed() = 0;
  virtual bool aborted() = 0;
};

class IStatusReceiver {
 public:
  virtual void setStatus(int32_t status) = 0;
  virtual void clearStatus() = 0;
  virtual ~IStatusReceiver() {}
};

}  // namespace kest
