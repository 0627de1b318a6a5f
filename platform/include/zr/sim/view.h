/* Calling the web server "kest.Server" (kest/platform/IViewService.hpp) in process: one
 * request as the HTTP listener hands it over, answered as the listener would send it.
 *
 * Wire format. A request is a verb ("GET" or "POST"), a target and, for POST, a form body:
 *   GET  /view/<registry>/<method>?<name>=<value>&...     runs a get method
 *   POST /view/<registry>/<method>[?...]  body a=1&b=x     runs a set method
 * <registry> is the registry's instance name. Names and values are URL-encoded ('+' is a
 * space). A value of decimal digits only is an unsigned integer (type 3), one with a
 * leading '+' or '-' a signed integer (type 2), anything else (or out of range) a text
 * (type 6). The argument "lang" (default "en") picks the language of formatted texts.
 * Body arguments follow the query's; the first of a name wins.
 * Answers are JSON (UTF-8):
 *   GET:  {"status":<int32>,"data":[<item>,...]}   the data set's top-level items in order
 *   POST: {"status":<int32>}
 * where an item is a number (types 2, 3), a string (type 6 and texts, the latter formatted
 * by "kest.Com.Text" in the request's language with the provider's arguments), an object
 * (a record; keys in the order written), an array (a list) or a time as the string
 * "YYYY-MM-DDThh:mm:ss.mmmZ" (UTC). "status" is the method's answer: for a get method
 * its return value; for a set method the status given to fail(), else its return value
 * when negative, else 0.
 * The HTTP status: 200 when the method ran, 404 for an unknown registry, method or path
 * (or a get method asked by POST and the other way round), 400 for a malformed or too
 * long request (target and body at most ZR_VIEW_MAX_REQUEST bytes each), 405 for another
 * verb. Answers other than 200 carry {"error":"<reason>"}.
 * Over the loopback listener (zr_view_listen) a POST carries a JSON body instead, one
 * object of string and number members ({"ins":17}), sent as "application/json"; the
 * listener hands it on as the form body above. It answers 421 to a Host other than its
 * own address ("127.0.0.1" or "localhost" with its port), 403 to a POST whose Origin (or
 * Referer) is another site's, 415 to a POST of another content type, and 503 to a
 * connection beyond the eight it serves at once. */
#ifndef ZR_SIM_VIEW_H
#define ZR_SIM_VIEW_H
#include "zr/types.h"
ZR_BEGIN_C
#define ZR_VIEW_MAX_REQUEST 8192u
/* Statuses of the service's registration operations. */
#define ZR_VIEW_NULL_ARGUMENT ((int32_t)0xC0007551)  /* registry, name or method missing */
#define ZR_VIEW_DUPLICATE ((int32_t)0xC0007552)      /* the registry already has the name */
#define ZR_VIEW_NOT_FOUND ((int32_t)0xC0007553)      /* removeMethods: none registered */
/* Statuses of zr_view_listen. */
#define ZR_VIEW_LISTENING ((int32_t)0xC0007554)      /* a listener runs already */
#define ZR_VIEW_NO_PORT ((int32_t)0xC0007555)        /* the port cannot be bound */
#define ZR_VIEW_NO_LISTENER ((int32_t)0xC0007556)    /* this build has no HTTP listener */

/* Runs one request. Writes the answer (NUL-terminated, cut at `capacity`) into `out` and
 * its full length into *length (may be null); returns the HTTP status. */
ZR_API uint32_t zr_view_request(const char* verb, const char* target, const char* body, char* out,
                                uint32_t capacity, uint32_t* length);
/* The method names of the registry `registry` in registration order, separated by ','
 * (cut at `capacity`, NUL-terminated); returns their number. */
ZR_API uint32_t zr_view_methods(const char* registry, char* out, uint32_t capacity);
/* Starts the HTTP/1.1 listener on 127.0.0.1:`port` (0: a free port) on threads of its
 * own and writes the port into *bound (may be null); 0 or a status above. GET "/" is the
 * alarm page (query "registry", default "Line1"); "/view/..." as above; other paths 404.
 * The listener ends at zr_view_stop and at every reset. */
ZR_API int32_t zr_view_listen(uint16_t port, uint16_t* bound);
ZR_API void zr_view_stop(void);
/* The connections the listener's workers hold right now (open, being read or served);
 * tests wait on it instead of on time. 0 without a listener. */
ZR_API uint32_t zr_view_connections(void);
ZR_END_C
#endif
