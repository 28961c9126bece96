# The printable report base window and the preview window.
target_sources(velka_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form5.cpp ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form5.h ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form5.ui
  ${CMAKE_CURRENT_LIST_DIR}/U_Preview.cpp ${CMAKE_CURRENT_LIST_DIR}/U_Preview.h ${CMAKE_CURRENT_LIST_DIR}/U_Preview.ui
  ${CMAKE_CURRENT_LIST_DIR}/LongDatabaseOperation.h)
target_link_libraries(velka_forms PUBLIC velka_report velka_controls velka_xlsx)
# The translation component follows the data module's language dispatcher when the module is built.
if(TARGET velka_datamodule)
  target_link_libraries(velka_forms PUBLIC velka_datamodule)
  target_compile_definitions(velka_forms PRIVATE VELKA_FORMS_HAVE_DATAMODULE)
endif()
