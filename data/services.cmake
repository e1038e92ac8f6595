# The online services' endpoints and accounts, read by the program from its
# seed folder (a copy in the user data folder overrides it key by key).
add_custom_command(OUTPUT ${KES_SEED_DIR}/services.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/services.ini ${KES_SEED_DIR}/services.ini
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/services.ini
  COMMENT "Installing the services' endpoints"
  VERBATIM)
list(APPEND KES_SEED_OUTPUTS ${KES_SEED_DIR}/services.ini)
