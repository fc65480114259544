target_link_libraries(yudetama-floor PRIVATE user32 gdi32)
