# Build-time settings of the back end. Copy to config/supabase.cmake (git-ignored),
# fill in the values of your project and configure with:
#   cmake -C config/supabase.cmake -S . -B build
# scripts/run fills these in for the local back end by itself.
set(SUPABASE_URL "https://your-project.supabase.co" CACHE STRING "")
set(SUPABASE_PUBLISHABLE_KEY "your-publishable-key" CACHE STRING "")
set(EMAIL_CONFIRMATION_REDIRECT_URL "https://your-site.example/confirmed" CACHE STRING "")
