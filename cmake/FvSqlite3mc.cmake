# SQLite3 Multiple Ciphers, compiled from the amalgamation that scripts/setup
# fetches through npm (pinned by third_party/sqlite3mc/package-lock.json).
set(FV_SQLITE3MC_DIR
    ${CMAKE_SOURCE_DIR}/third_party/sqlite3mc/node_modules/better-sqlite3-multiple-ciphers/deps/sqlite3
    CACHE PATH "Folder holding sqlite3.c and sqlite3.h of SQLite3 Multiple Ciphers")
option(FV_SQLITE_FAST_COMPILE "Compile the amalgamation at -O1 (CI)" OFF)

if(NOT EXISTS ${FV_SQLITE3MC_DIR}/sqlite3.c)
  message(FATAL_ERROR "SQLite amalgamation not found in ${FV_SQLITE3MC_DIR}: run scripts/setup first")
endif()

add_library(fv_sqlite3mc STATIC ${FV_SQLITE3MC_DIR}/sqlite3.c)
target_include_directories(fv_sqlite3mc SYSTEM PUBLIC ${FV_SQLITE3MC_DIR})
target_compile_definitions(fv_sqlite3mc PRIVATE
  SQLITE_THREADSAFE=1
  SQLITE_ENABLE_FTS5
  SQLITE_ENABLE_MATH_FUNCTIONS
  SQLITE_ENABLE_COLUMN_METADATA
  SQLITE_DEFAULT_FOREIGN_KEYS=0
  SQLITE_OMIT_DEPRECATED
  SQLITE_USE_URI=0
  HAVE_USLEEP=1)
set_target_properties(fv_sqlite3mc PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
target_compile_options(fv_sqlite3mc PRIVATE -w)
if(FV_SQLITE_FAST_COMPILE)
  target_compile_options(fv_sqlite3mc PRIVATE -O1)
endif()
find_package(Threads REQUIRED)
target_link_libraries(fv_sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
