// The vertex colour.
varying vec4 p_color;

void main() {
    gl_FragColor = p_color;
}
