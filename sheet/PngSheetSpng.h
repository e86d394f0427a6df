// The PNG library's context, owned, for the sheet's writer and reader.
#pragma once

#include <spng.h>

#include <memory>

struct TSpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using TSpngContext = std::unique_ptr<spng_ctx, TSpngFree>;
