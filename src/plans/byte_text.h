#pragma once
// The GBK byte helpers under the plan rules' names.
#include "core/text/byte_text.h"

namespace lq::plans {

using lq::ByteAt;
using lq::FromGbkBytes;
using lq::GbkBytes;
using lq::IsAscii;

}  // namespace lq::plans
