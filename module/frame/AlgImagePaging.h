// The view of an algorithm that takes the image a range of blocks at a time.
#pragma once

#include "frame/QXAlgorithm.h"

namespace nandgang {

class AlgImagePaging : public AlgorithmTypes {
public:
    virtual ~AlgImagePaging() = default;

    virtual ALG_RESULT_E Program(ImagePageInfo& info) = 0;
    virtual ALG_RESULT_E Verify(ImagePageInfo& info) = 0;
    virtual ALG_RESULT_E VerifySecProt() = 0;
    virtual ALG_RESULT_E Read(ImagePageInfo& info) = 0;

    virtual bool IsSupported(ALG_SUPPORT_QUERY_E query, void** out) {
        if (out != nullptr) *out = nullptr;
        return query == ALG_SUPPORT_IMAGE_PAGING;
    }
};

}  // namespace nandgang
