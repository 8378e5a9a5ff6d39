#pragma once

// What a sender keeps of a server request: the means to drop it before its answer is handled.
class IRequest {
  public:
    virtual ~IRequest() = default;
    virtual void Cancel() = 0;
};
