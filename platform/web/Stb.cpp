// The image decoder and PNG writer of the web build (Debian's libstb-dev headers): the
// browser has no SDL_image. The assets are PNG files of our own, and JPEG for the large
// opaque ones (platform/web/pack).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO_FAILURE_STRINGS
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
