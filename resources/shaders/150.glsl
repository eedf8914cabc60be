// The texture unchanged; the vertex colour is not applied.
uniform sampler2D base_texture;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    gl_FragColor = texture2D(base_texture, p_textureCoord);
}
