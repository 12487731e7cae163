#pragma once

#include <memory>

#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.h"
#include "shell/scheme_request.h"
#include "shell/toolkit_objects.h"

namespace veltrane {

struct SchemeRequest::Impl {
  ~Impl();  // fails a request that was never finished

  GObjectPtr<WebKitURISchemeRequest> request;  // reset once finished
  std::string method;
  std::string path;
  HeaderList headers;
  Bytes body;
  std::string webview_label;
};

std::shared_ptr<SchemeRequest::Impl> make_scheme_request(WebKitURISchemeRequest* request);

}  // namespace veltrane
