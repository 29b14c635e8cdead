// The two players share one computer: there is no network play.
