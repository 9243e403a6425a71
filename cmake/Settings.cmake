# Build settings: hosts, client identifiers and secrets. Hosts default to placeholders under the
# reserved ".example" domain; secrets default to empty. Give real values with -D at configure time.
set(TAVREL_API_HOST "api.tavrel.example" CACHE STRING "The maker's REST service host")
set(TAVREL_ASSISTANT_HOST "assistant.tavrel.example" CACHE STRING "The AI assistant service host")
set(TAVREL_TRUSTED_HOSTS "api.tavrel.example;assistant.tavrel.example" CACHE STRING "Hosts that receive the bearer token")
set(TAVREL_QURAN_CONTENT_HOST "content.quran.example" CACHE STRING "Quran recitation and content service host")
set(TAVREL_QURAN_AUTH_HOST "oauth.quran.example" CACHE STRING "Quran content service's token host")
set(TAVREL_QURAN_CLIENT_ID "" CACHE STRING "Quran content service client id")
set(TAVREL_QURAN_CLIENT_SECRET "" CACHE STRING "Quran content service client secret")
set(TAVREL_RECITATION_AYAH_HOST "everyayah.example" CACHE STRING "Per-ayah recitation file host")
set(TAVREL_RECITATION_SURAH_HOST "server.mp3quran.example" CACHE STRING "Whole-surah recitation file host")
set(TAVREL_QURAN_AUDIO_HOSTS "audio.quran.example" CACHE STRING "Hosts of the recitation service's surah audio files (';'-separated)")
set(TAVREL_PRAYER_HOST "prayer.example" CACHE STRING "Prayer times service host")
set(TAVREL_GEOCODING_HOST "geocode.example" CACHE STRING "Reverse geocoding host")
set(TAVREL_TILE_HOST "tiles.example" CACHE STRING "Map tile host")
set(TAVREL_MAKER_SITE "tavrel.example" CACHE STRING "The maker's site host")
set(TAVREL_PUBLISHER_SITE "ostrel.example" CACHE STRING "The publisher's site host")
set(TAVREL_CONTACT_EMAIL "support@tavrel.example" CACHE STRING "Contact address")
set(TAVREL_BUILDER_SITE "https://morvane.example" CACHE STRING "The building firm's site address")
set(TAVREL_X_PROFILE "https://social.example/x/tavrel" CACHE STRING "The maker's X profile address")
set(TAVREL_INSTAGRAM_PROFILE "https://social.example/instagram/tavrel" CACHE STRING "The maker's Instagram profile address")
set(TAVREL_FACEBOOK_PAGE "https://social.example/facebook/tavrel" CACHE STRING "The maker's Facebook page address")
set(TAVREL_YOUTUBE_CHANNEL "https://social.example/youtube/tavrel" CACHE STRING "The maker's YouTube channel address")
set(TAVREL_LINKEDIN_PAGE "https://social.example/linkedin/tavrel" CACHE STRING "The maker's LinkedIn company page address")
set(TAVREL_TELEGRAM_CHANNEL "https://social.example/telegram/tavrel" CACHE STRING "The maker's Telegram channel address")
# The author's surname of the default concise tafsir: with the article, without it, in Latin.
set(TAVREL_WAJIZ_AUTHOR_AR "الزحيلي" CACHE STRING "Default tafsir author's surname (Arabic, with the article)")
set(TAVREL_WAJIZ_AUTHOR_AR_BARE "زحيلي" CACHE STRING "Default tafsir author's surname (Arabic, without the article)")
set(TAVREL_WAJIZ_AUTHOR_LATIN "zuhaili" CACHE STRING "Default tafsir author's surname (Latin, lower case)")
set(TAVREL_GOOGLE_CLIENT_ID "" CACHE STRING "Google desktop OAuth client id")
set(TAVREL_GOOGLE_CLIENT_SECRET "" CACHE STRING "Google desktop OAuth client secret")
set(TAVREL_APP_ID "com.tavrel.quran" CACHE STRING "The maker's reverse-domain app identifier")
set(TAVREL_TILE_USER_AGENT "${TAVREL_APP_ID}" CACHE STRING "User-Agent of map tile requests (identifies the app)")

configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in"
  "${CMAKE_BINARY_DIR}/generated/tavrel/build_settings.h" @ONLY)
# The executable's version block, from the same version.
configure_file("${CMAKE_SOURCE_DIR}/runner/resources/tavrel.rc.in"
  "${CMAKE_BINARY_DIR}/generated/tavrel/tavrel.rc" @ONLY)
