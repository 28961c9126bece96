# The export dialog, the export routines of the printable report window and the
# spreadsheet opener. The dialog and the routines join once the printable report
# window declares the routines.
set(print_form_header ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form5.h)
set(print_form_exports OFF)
if(EXISTS ${print_form_header})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${print_form_header})
  file(READ ${print_form_header} print_form_text)
  string(FIND "${print_form_text}" "exportar_excel2" found)
  if(NOT found EQUAL -1)
    set(print_form_exports ON)
  endif()
endif()
if(print_form_exports)
  target_sources(velka_forms PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/U_RelatorioExportar.cpp ${CMAKE_CURRENT_LIST_DIR}/U_RelatorioExportar.h
    ${CMAKE_CURRENT_LIST_DIR}/U_RelatorioExportar.ui
    ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form5_Export.cpp)
  target_link_libraries(velka_forms PUBLIC velka_report)
endif()
set_property(GLOBAL PROPERTY VELKA_FORMS_EXPORT ${print_form_exports})
target_sources(velka_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetOpener.cpp ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetOpener.h)
target_link_libraries(velka_forms PUBLIC velka_xlsx)
