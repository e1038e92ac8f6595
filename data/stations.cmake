# Seed station table: data/stations.tsv → ${KES_SEED_DIR}/rd.cds. The list has
# no \N cells: its empty cells (no 视频类型 for audio stations, no 微博, ...) are
# null, and the fields it does not name (plans, groups, marks) are null too.
# A row with a text too long for its field (a few advertising-laden stream
# addresses beyond 255 characters) is left out rather than cut. amendments.tsv
# re-files a few rows of the converted list (see SOURCES.md).
set(KES_STATIONS_CDS ${KES_SEED_DIR}/rd.cds)
add_custom_command(
  OUTPUT ${KES_STATIONS_CDS}
  COMMAND kescat build ${CMAKE_CURRENT_SOURCE_DIR}/stations.tsv ${KES_STATIONS_CDS} --empty-null --skip-overlong
          --amend ${CMAKE_CURRENT_SOURCE_DIR}/amendments.tsv
  DEPENDS kescat ${CMAKE_CURRENT_SOURCE_DIR}/stations.tsv ${CMAKE_CURRENT_SOURCE_DIR}/amendments.tsv
  COMMENT "Building the seed station table rd.cds"
  VERBATIM)
list(APPEND KES_SEED_OUTPUTS ${KES_STATIONS_CDS})
